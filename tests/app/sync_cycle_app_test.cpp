#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/desktop/korva_tray_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/local_folder_service.h"
#include "root_fixture.h"
#include "support/fake_delta_journal.h"
#include "support/fake_upload_server.h"
#include "support/test_registry.h"
#include "sync/fake_mirror_tree.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace korvane::test {

namespace {

QCoro::Task<> signInForSync(AuthCubit* session)
{
    co_await session->login(QStringLiteral("jeanne.martin@exemple.fr"), QStringLiteral("motdepasse"));
}

QCoro::Task<> signOutOfSync(AuthCubit* session)
{
    co_await session->logout();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kStreamPattern = QStringLiteral("/api/v1/drives/:driveId/sync/stream");

} // namespace

class SyncCycleAppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The application as composed at start-up, signed in against the fake service: the
    // cycles follow the personal drive (change stream open, a pull, the tray back to
    // idle), the remote tree reaches the sync folder, a file created there reaches the
    // service, a change-stream event runs a cycle, and sign-out stops it all.
    void signedInAppSyncsBothWays()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeMirrorTree tree(f.service, QStringLiteral("d-me"), QStringLiteral("root-d-me"));
        tree.addFolder(QStringLiteral("f1"), QStringLiteral("root-d-me"), QStringLiteral("Documents"));
        tree.addFile(QStringLiteral("a1"), QStringLiteral("f1"), QStringLiteral("notes.txt"), "bonjour");
        FakeDeltaJournal journal(QStringLiteral("d-me"));
        journal.put(
            QStringLiteral("f1"), { { "name", "Documents" }, { "itemType", "FOLDER" }, { "parentId", "root-d-me" } });
        journal.serve(f.service);
        FakeUploadServer uploads(f.service);
        tree.serveContentUpdates(f.service);
        f.service.on("GET", kStreamPattern, FakeResponse::eventStream());

        KorvaTrayService& tray = f.locator->get<KorvaTrayService>();
        tray.initialize();
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1100, 760);
        app.show();
        runTask(signInForSync(&f.locator->get<AuthCubit>()));

        SyncStatusCubit& status = f.locator->get<SyncStatusCubit>();
        QVERIFY(waitUntil([&] { return status.currentDrive() == std::optional(QStringLiteral("d-me")); }));
        QVERIFY(waitUntil([&] { return f.service.eventStreams().size() == 1; }));
        QVERIFY(waitUntil([&] { return status.state().lastSyncAt.has_value(); }, 15000));
        QCOMPARE(status.state().cursor, std::optional(journal.head()));
        QVERIFY(f.trayIcon.icons.contains(KorvaTrayService::iconNameFor(TraySyncState::syncing)));
        QCOMPARE(tray.currentState(), TraySyncState::idle);

        const QString syncFolder = f.locator->get<LocalFolderService>().currentPath();
        QVERIFY(!syncFolder.isEmpty());
        const QString mirrored = QDir(syncFolder).filePath(QStringLiteral("Documents/notes.txt"));
        QVERIFY(waitUntil([&] { return fileBytes(mirrored) == "bonjour"; }, 15000));

        QFile created(QDir(syncFolder).filePath(QStringLiteral("Documents/nouveau.txt")));
        QVERIFY(created.open(QIODevice::WriteOnly));
        created.write("écrit ici");
        created.close();
        QVERIFY(waitUntil(
            [&] {
                for (const FakeUploadServer::File& file : uploads.files()) {
                    if (file.name == QStringLiteral("nouveau.txt") && file.content == QByteArray("écrit ici"))
                        return true;
                }
                return false;
            },
            15000));

        // An edit of a mirrored file goes out with a cycle asked for by the mirror, well
        // before the next periodic one.
        QFile edited(mirrored);
        QVERIFY(edited.open(QIODevice::WriteOnly));
        edited.write("bonjour, modifié");
        edited.close();
        QVERIFY(waitUntil([&] { return tree.node(QStringLiteral("a1")).content == "bonjour, modifié"; }, 15000));

        // The mirror's failure shows in the tray until it follows the service again.
        QVERIFY(waitUntil([&] { return status.state().mode == SyncMode::idle; }, 15000));
        RealLocalSyncEngine& engine = f.locator->get<RealLocalSyncEngine>();
        Q_EMIT engine.statusChanged(LocalSyncStatus::error);
        QCOMPARE(status.state().mode, SyncMode::error);
        QCOMPARE(tray.currentState(), TraySyncState::error);
        QCOMPARE(f.trayIcon.toolTip, QStringLiteral("Korvane — ") + SyncStatusCubit::mirrorErrorText);
        Q_EMIT engine.statusChanged(LocalSyncStatus::synced);
        QCOMPARE(status.state().mode, SyncMode::idle);
        QCOMPARE(tray.currentState(), TraySyncState::idle);

        const qsizetype pulls = f.service.requestsTo("GET", journal.deltaPath()).size();
        f.service.sendEvent(f.service.eventStreams().first(), "change", "{}");
        QVERIFY(waitUntil([&] { return f.service.requestsTo("GET", journal.deltaPath()).size() > pulls; }));

        runTask(signOutOfSync(&f.locator->get<AuthCubit>()));
        QVERIFY(waitUntil([&] { return !status.currentDrive().has_value(); }));
        QVERIFY(waitUntil([&] { return f.service.eventStreams().isEmpty(); }));
    }
};

KORVANE_TEST(SyncCycleAppTest)
#include "sync_cycle_app_test.moc"

} // namespace korvane::test
