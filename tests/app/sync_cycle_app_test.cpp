#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "data_engine/sync_journal_store.h"
#include "services/network/session_renewal_recovery.h"
#include "core/storage/secure_token_storage.h"
#include "services/cleanup/discard_confirmation.h"
#include "desktop/korva_tray_service.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/settings/application/device_maintenance.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/data/local_folder_service.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "root_fixture.h"
#include "support/fake_delta_journal.h"
#include "support/fake_upload_server.h"
#include "support/test_registry.h"
#include "sync/fake_mirror_tree.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace korvane::test {

namespace {

// The system's time, moved ahead by the test: a back-off runs out without waiting for it.
class AheadClock final : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc().addSecs(m_aheadSecs); }
    void advanceSecs(qint64 seconds) { m_aheadSecs += seconds; }

private:
    qint64 m_aheadSecs = 0;
};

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

QCoro::Task<> signInAs(AuthCubit* session, QString username)
{
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(username, password);
    co_await std::move(signingIn);
}

QCoro::Task<> selectDrive(ActiveDriveCubit* drives, QString driveId)
{
    co_await drives->select(driveId);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// An edit goes to the service with the next cycle: the change stream asks for one
// until the edit has arrived.
bool pushEdit(FakeService& service, const std::function<bool()>& arrived)
{
    for (int attempt = 0; attempt < 10 && !arrived(); ++attempt) {
        if (!service.eventStreams().isEmpty())
            service.sendEvent(service.eventStreams().last(), "change", "{}");
        waitUntil(arrived, 3000);
    }
    return arrived();
}

// The files directly in a folder, sorted.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    names.sort();
    return names;
}

// Agrees to drop the unsent work, while one more edit is recorded meanwhile, as a user
// still working would: the purge then refuses to drop more than was agreed.
class AgreeingWhileEditing final : public DiscardConfirmation {
public:
    explicit AgreeingWhileEditing(SyncJournalStore& outbox)
        : m_outbox(outbox)
    {
    }
    QCoro::Task<bool> confirmDiscard(UnsyncedLocalWork) override
    {
        SyncJournalCompanion late = SyncJournalCompanion::insert({ .opId = QStringLiteral("late"),
            .driveId = QStringLiteral("d-me"),
            .opType = QStringLiteral("rename"),
            .createdAt = QDateTime::currentDateTimeUtc() });
        const qint64 seq = co_await m_outbox.append(std::move(late));
        Q_UNUSED(seq);
        co_return true;
    }

private:
    SyncJournalStore& m_outbox;
};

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
        f.signIn();

        SyncStatusCubit& status = f.locator->get<SyncStatusCubit>();
        QVERIFY(waitUntil([&] { return status.currentDrive() == std::optional(QStringLiteral("d-me")); }));
        QVERIFY(waitUntil([&] { return f.service.eventStreams().size() == 1; }));
        QVERIFY(waitUntil([&] { return status.state().lastSyncAt.has_value(); }, 15000));
        QCOMPARE(status.state().cursor, std::optional(journal.head()));
        // The tray follows the upload queue, not the cycles: nothing was sent yet.
        QCOMPARE(f.trayIcon.toolTip, KorvaTrayService::startToolTip);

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
        // The upload went through the queue, which the tray followed.
        QVERIFY(waitUntil([&] { return tray.currentState() == TraySyncState::idle; }, 15000));
        QVERIFY(f.trayIcon.icons.contains(KorvaTrayService::iconNameFor(TraySyncState::syncing)));
        QCOMPARE(f.trayIcon.toolTip, QStringLiteral("Korvane — tous les fichiers sont a jour"));

        // An edit of a mirrored file waits in the outbox for the next cycle: one asked for
        // on demand here, as the sync-now action does, once the mirror has queued it.
        QFile edited(mirrored);
        QVERIFY(edited.open(QIODevice::WriteOnly));
        edited.write("bonjour, modifié");
        edited.close();
        QVERIFY(waitUntil(
            [&] {
                fireAndForget(status.syncOnce(), QStringLiteral("cycle demande par le test"));
                return tree.node(QStringLiteral("a1")).content == "bonjour, modifié";
            },
            15000));

        // The mirror's failure is the sync status's to show; the tray keeps the queue's state.
        QVERIFY(waitUntil([&] { return status.state().mode == SyncMode::idle; }, 15000));
        RealLocalSyncEngine& engine = f.locator->get<RealLocalSyncEngine>();
        Q_EMIT engine.statusChanged(LocalSyncStatus::error);
        QCOMPARE(status.state().mode, SyncMode::error);
        QCOMPARE(tray.currentState(), TraySyncState::idle);
        QCOMPARE(f.trayIcon.toolTip, QStringLiteral("Korvane — tous les fichiers sont a jour"));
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

    // The service is out of reach for longer than the access token lives, and the user
    // edits five mirrored files and drops a file on the browser meanwhile: the session
    // stays, the transfers card says the upload waits for the network (not that it
    // failed), and once the service answers again a token is had by itself, and every
    // edit goes out, each once, with the first cycle after its back-off.
    void outageLongerThanTheTokenKeepsTheSessionAndSendsEachEditOnce()
    {
        AheadClock clock;
        RootFixture f;
        f.clock = &clock;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeMirrorTree tree(f.service, QStringLiteral("d-me"), QStringLiteral("root-d-me"));
        FakeDeltaJournal journal(QStringLiteral("d-me"));
        const QString helloHash
            = QString::fromLatin1(QCryptographicHash::hash("bonjour", QCryptographicHash::Sha256).toHex());
        for (int i = 1; i <= 5; ++i) {
            const QString id = QStringLiteral("a%1").arg(i);
            const QString name = QStringLiteral("notes%1.txt").arg(i);
            tree.addFile(id, QStringLiteral("root-d-me"), name, "bonjour");
            journal.put(id,
                { { "name", name }, { "itemType", "FILE" }, { "parentId", "root-d-me" }, { "size", 7 },
                    { "contentHash", helloHash } });
        }
        journal.serve(f.service);
        tree.serveContentUpdates(f.service);
        FakeUploadServer uploads(f.service);
        f.service.on("GET", kStreamPattern, FakeResponse::eventStream());
        const QString renewed = tokenWithClaims({ { "sub", "u-1" }, { "tenant_tier", "PRO" }, { "n", "2" } });
        f.service.on("POST", "/api/v1/auth/refresh",
            FakeResponse::data(QJsonObject { { "access_token", renewed }, { "refresh_token", "rt-2" },
                { "expires_in", 900 }, { "user", QJsonObject { { "id", "u-1" }, { "username", "u-1" } } } }));

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1100, 760);
        app.show();
        f.signIn();
        SyncStatusCubit& status = f.locator->get<SyncStatusCubit>();
        QVERIFY(waitUntil([&] { return status.state().lastSyncAt.has_value(); }, 15000));
        const QDir syncFolder(f.locator->get<LocalFolderService>().currentPath());
        QVERIFY(waitUntil([&] { return fileBytes(syncFolder.filePath(QStringLiteral("notes5.txt"))) == "bonjour"; },
            15000));

        f.service.stopListening();
        // The token ran out during the outage.
        SecureTokenStorage& tokens = f.locator->get<SecureTokenStorage>();
        const std::optional<QString> current = runTask(tokens.readAccessToken());
        QVERIFY(current);
        runTask(tokens.saveAccessToken(*current, QDateTime::currentDateTimeUtc().addSecs(-600)));
        const auto offlineText = [](int i) { return QByteArray("hors ligne ") + QByteArray::number(i); };
        for (int i = 1; i <= 5; ++i)
            writeFile(syncFolder.filePath(QStringLiteral("notes%1.txt").arg(i)), offlineText(i));
        SessionRenewalRecovery& renewal = f.locator->get<SessionRenewalRecovery>();
        QVERIFY(waitUntil([&] { return renewal.recovering(); }, 15000));

        // A file dropped on the browser meanwhile fails for want of the network.
        QTemporaryDir elsewhere;
        const QString dropped = QDir(elsewhere.path()).filePath(QStringLiteral("rapport.txt"));
        writeFile(dropped, "rapport");
        UploadQueueCubit& queue = f.locator->get<UploadQueueCubit>();
        runTask(queue.enqueue(QStringLiteral("d-me"), dropped, QStringLiteral("root-d-me")));
        auto* summary = app.findChild<QLabel*>(QStringLiteral("transfersSummary"));
        QVERIFY(summary);
        QVERIFY(waitUntil([&] { return summary->text() == QStringLiteral("1 en echec"); }, 15000));

        // The edits are in the outbox, and the cycles of the outage fail to send them.
        SyncJournalStore& outbox = f.locator->get<SyncJournalStore>();
        QVERIFY(waitUntil([&] { return runTask(outbox.all()).size() == 5; }, 15000));
        // A cycle asked while another runs folds into it, and an edit the watcher reports
        // once more is queued again: the cycles go on until each edit has met the outage.
        const auto eachEditMetTheOutage = [&] {
            runTask(status.syncOnce());
            const std::vector<SyncJournalData> entries = runTask(outbox.all());
            return entries.size() == 5 && std::all_of(entries.begin(), entries.end(), [](const SyncJournalData& entry) {
                return entry.lastError == std::optional(OutboxPushService::unreachablePrefix + "NetworkFailure");
            });
        };
        QVERIFY(waitUntil(eachEditMetTheOutage, 15000));
        QVERIFY(f.locator->get<AuthCubit>().is<Authenticated>());
        QCOMPARE(tree.node(QStringLiteral("a1")).content, QByteArray("bonjour"));

        QVERIFY(f.service.listenAgain());
        QVERIFY(waitUntil([&] { return !renewal.recovering(); }, 30000));
        // The minute's tick, or the user's sync-now, once the back-off has run out.
        clock.advanceSecs(OutboxPushService::backoffFor(0, QString()).count());
        runTask(status.syncOnce());
        const auto allSent = [&] {
            for (int i = 1; i <= 5; ++i) {
                if (tree.node(QStringLiteral("a%1").arg(i)).content != offlineText(i))
                    return false;
            }
            return true;
        };
        QVERIFY(waitUntil(allSent, 30000));
        QVERIFY(f.locator->get<AuthCubit>().is<Authenticated>());
        QCOMPARE(runTask(tokens.readAccessToken()), std::optional(renewed));
        // The failed upload stays failed until the user retries it.
        QCOMPARE(summary->text(), QStringLiteral("1 en echec"));
        QVERIFY(uploads.files().isEmpty());
        runTask(queue.retryAllFailed());
        QVERIFY(waitUntil([&] { return summary->text() == QStringLiteral("1 termine"); }));
        // Whatever runs after the return (the cycles, the mirror's look at files edited
        // offline) sends nothing more.
        QVERIFY(waitUntil([&] { return status.state().mode == SyncMode::idle && !queue.isDraining(); }, 15000));
        runTask(status.syncOnce());
        runTask(f.locator->get<RealLocalSyncEngine>().rescanAll());
        runTask(status.syncOnce());
        QStringList sent;
        for (const RecordedRequest& put :
            f.service.requestsTo("PUT", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content")))
            sent << put.path.section(QLatin1Char('/'), -2, -2);
        sent.sort();
        QCOMPARE(sent, (QStringList { "a1", "a2", "a3", "a4", "a5" }));
        QCOMPARE(uploads.files().size(), 1);
    }

    // "Dissocier ce PC" whose cleanup fails a step (the local data, more unsent work having
    // come while the user was asked) after it stopped the mirror: the device stays signed
    // in and linked, and what the unlinking stopped runs again, never idle while nothing
    // syncs. A folder still there is mirrored again (a file new on the service reaches
    // it); one the cleanup deleted is shown missing, with its way back, and the message
    // says it is the one thing not synchronized.
    void failedUnlinkingResumesTheSync_data()
    {
        QTest::addColumn<bool>("folderDeleted");
        QTest::newRow("folder kept by the safety check") << false;
        QTest::newRow("folder deleted before the failure") << true;
    }
    void failedUnlinkingResumesTheSync()
    {
        QFETCH(bool, folderDeleted);
        RootFixture f;
        QVERIFY(f.start());
        if (folderDeleted)
            f.environment->set(QStringLiteral("USERPROFILE"), QDir(f.folder.path()).filePath(QStringLiteral("profile")));
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeMirrorTree tree(f.service, QStringLiteral("d-me"), QStringLiteral("root-d-me"));
        tree.addFile(QStringLiteral("a1"), QStringLiteral("root-d-me"), QStringLiteral("notes.txt"), "bonjour");
        FakeDeltaJournal journal(QStringLiteral("d-me"));
        journal.serve(f.service);
        f.service.on("GET", kStreamPattern, FakeResponse::eventStream());

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1100, 760);
        app.show();
        f.signIn();
        SyncStatusCubit& status = f.locator->get<SyncStatusCubit>();
        QVERIFY(waitUntil([&] { return status.state().lastSyncAt.has_value(); }, 15000));
        const QString folder = f.locator->get<LocalFolderService>().currentPath();
        const QDir syncFolder(folder);
        QVERIFY(waitUntil([&] { return fileBytes(syncFolder.filePath(QStringLiteral("notes.txt"))) == "bonjour"; },
            15000));

        SyncJournalStore& outbox = f.locator->get<SyncJournalStore>();
        SyncJournalCompanion unsent = SyncJournalCompanion::insert({ .opId = QStringLiteral("unsent"),
            .driveId = QStringLiteral("d-me"),
            .opType = QStringLiteral("rename"),
            .createdAt = QDateTime::currentDateTimeUtc() });
        runTask(outbox.append(std::move(unsent)));
        AgreeingWhileEditing confirmation(outbox);
        const DeviceUnlinkOutcome outcome = runTask(f.locator->get<DeviceMaintenance>().unlinkDevice(confirmation));
        QCOMPARE(outcome.failures, QStringList { QStringLiteral("données locales non effacées") });
        QVERIFY(!outcome.signedOut);
        QVERIFY(f.locator->get<AuthCubit>().is<Authenticated>());
        QCOMPARE(outcome.deletedFolders, folderDeleted ? QStringList { folder } : QStringList {});

        RealLocalSyncEngine& engine = f.locator->get<RealLocalSyncEngine>();
        QVERIFY(waitUntil([&] { return engine.isRunning(); }));
        QVERIFY(waitUntil([&] { return status.currentDrive() == std::optional(QStringLiteral("d-me")); }));
        const QString resumed = QStringLiteral("Échec de la dissociation : données locales non effacées. Ce PC reste "
                                               "associé à votre compte et la synchronisation a repris");
        if (folderDeleted) {
            QVERIFY(waitUntil(
                [&] { return status.state().mirrorPause.folderTrouble == std::optional(SyncFolderTrouble::missing); },
                15000));
            QCOMPARE(DeviceMaintenance::failureMessage(outcome),
                resumed + QStringLiteral(", sauf pour le dossier local déjà supprimé (%1).").arg(folder));
            return;
        }
        QVERIFY(!engine.isPaused());
        QCOMPARE(DeviceMaintenance::failureMessage(outcome), resumed + QStringLiteral("."));
        tree.addFile(QStringLiteral("a2"), QStringLiteral("root-d-me"), QStringLiteral("nouveau.txt"), "du service");
        journal.put(QStringLiteral("a2"), { { "name", "nouveau.txt" }, { "itemType", "FILE" }, { "parentId", "root-d-me" } });
        QVERIFY(pushEdit(
            f.service, [&] { return fileBytes(syncFolder.filePath(QStringLiteral("nouveau.txt"))) == "du service"; }));
    }

    // Two accounts and two drives on one machine: the personal drive and the
    // organization's are mirrored into folders of their own, a switch of the active drive
    // moves the mirror between them and back, and another account signing in gets a
    // folder of its own. At the end the service holds exactly each user's edits, each in
    // its own drive, and each folder holds only its drive's files.
    void eachDriveAndAccountKeepsItsOwnFolder()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        QJsonObject orgDrive = rootDriveJson("d-org", "ORGANIZATION");
        orgDrive.insert("name", "Acme");
        f.service.on("GET", "/api/v1/drives/d-org", FakeResponse::data(orgDrive));
        FakeMirrorTree personal(FakeMirrorTree::Unserved {}, QStringLiteral("d-me"), QStringLiteral("root-d-me"));
        personal.addFile(QStringLiteral("p1"), QStringLiteral("root-d-me"), QStringLiteral("perso.txt"), "à moi");
        FakeMirrorTree org(FakeMirrorTree::Unserved {}, QStringLiteral("d-org"), QStringLiteral("root-d-org"));
        org.addFile(QStringLiteral("o1"), QStringLiteral("root-d-org"), QStringLiteral("equipe.txt"), "à tous");
        FakeMirrorTree other(FakeMirrorTree::Unserved {}, QStringLiteral("d-b"), QStringLiteral("root-d-b"));
        other.addFile(QStringLiteral("b1"), QStringLiteral("root-d-b"), QStringLiteral("b.txt"), "à b");
        const QList<FakeMirrorTree*> trees { &personal, &org, &other };
        FakeMirrorTree::serveAll(f.service, trees);
        std::vector<std::unique_ptr<FakeDeltaJournal>> journals;
        for (const FakeMirrorTree* tree : trees) {
            journals.push_back(std::make_unique<FakeDeltaJournal>(tree->driveId()));
            journals.back()->serve(f.service);
        }
        FakeUploadServer uploads(f.service);
        uploads.setStoredHook([&trees](const FakeUploadServer::File& file) {
            for (FakeMirrorTree* tree : trees) {
                if (tree->driveId() == file.driveId)
                    tree->addFile(file.itemId, file.parentId, file.name, file.content);
            }
        });
        f.service.on("GET", kStreamPattern, FakeResponse::eventStream());

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1100, 760);
        app.show();
        AuthCubit* session = &f.locator->get<AuthCubit>();
        ActiveDriveCubit* drives = &f.locator->get<ActiveDriveCubit>();
        LocalFolderService& folders = f.locator->get<LocalFolderService>();
        SyncStatusCubit& status = f.locator->get<SyncStatusCubit>();
        runTask(signInAs(session, QStringLiteral("u-1")));
        QVERIFY(waitUntil([&] { return status.currentDrive() == std::optional(QStringLiteral("d-me")); }));

        const QString personalA = folders.currentPath();
        QVERIFY(waitUntil([&] { return fileBytes(personalA + "/perso.txt") == "à moi"; }, 15000));
        writeFile(personalA + "/a-perso.txt", "perso de A");
        QVERIFY(waitUntil([&] { return personal.namesBelow("root-d-me").contains("a-perso.txt"); }, 15000));

        runTask(selectDrive(drives, QStringLiteral("d-org")));
        QVERIFY(waitUntil([&] { return status.currentDrive() == std::optional(QStringLiteral("d-org")); }));
        const QString orgA = folders.currentPath();
        QCOMPARE(orgA, personalA + " - Acme");
        // Explorer's entry and verbs follow the folder in use.
        const QString registry = QDir(f.folder.path()).filePath("config/current_user_registry.json");
        QVERIFY(waitUntil([&] { return QString::fromUtf8(fileBytes(registry)).contains(" - Acme"); }));
        QVERIFY(waitUntil([&] { return fileBytes(orgA + "/equipe.txt") == "à tous"; }, 15000));
        writeFile(orgA + "/a-org.txt", "org de A");
        QVERIFY(waitUntil([&] { return org.namesBelow("root-d-org").contains("a-org.txt"); }, 15000));
        writeFile(orgA + "/equipe.txt", "à tous, revu");
        QVERIFY(pushEdit(f.service, [&] { return org.node("o1").content == "à tous, revu"; }));

        runTask(selectDrive(drives, QStringLiteral("d-me")));
        QVERIFY(waitUntil([&] { return status.currentDrive() == std::optional(QStringLiteral("d-me")); }));
        QCOMPARE(folders.currentPath(), personalA);
        QVERIFY(waitUntil([&] { return !QString::fromUtf8(fileBytes(registry)).contains(" - Acme"); }));
        writeFile(personalA + "/perso.txt", "à moi, revu");
        QVERIFY(pushEdit(f.service, [&] { return personal.node("p1").content == "à moi, revu"; }));

        runTask(signOutOfSync(session));
        QVERIFY(waitUntil([&] { return !status.currentDrive().has_value(); }));
        QVERIFY(waitUntil([&] { return folders.currentPath().isEmpty(); }));

        f.answerSignIn(QStringLiteral("u-2"));
        QJsonObject driveOfB = rootDriveJson("d-b", "PERSONAL");
        driveOfB.insert("ownerUserId", "u-2");
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(driveOfB));
        runTask(signInAs(session, QStringLiteral("u-2")));
        QVERIFY(waitUntil([&] { return status.currentDrive() == std::optional(QStringLiteral("d-b")); }));
        const QString personalB = folders.currentPath();
        QCOMPARE(personalB, personalA + " (2)");
        QVERIFY(waitUntil([&] { return fileBytes(personalB + "/b.txt") == "à b"; }, 15000));
        writeFile(personalB + "/de-b.txt", "de B");
        QVERIFY(waitUntil([&] { return other.namesBelow("root-d-b").contains("de-b.txt"); }, 15000));
        // One more full pass of B's folder: whatever it would send, it has sent.
        runTask(f.locator->get<RealLocalSyncEngine>().rescanLocal(), 30000);

        QCOMPARE(personal.namesBelow("root-d-me"), (QStringList { "a-perso.txt", "perso.txt" }));
        QCOMPARE(org.namesBelow("root-d-org"), (QStringList { "a-org.txt", "equipe.txt" }));
        QCOMPARE(other.namesBelow("root-d-b"), (QStringList { "b.txt", "de-b.txt" }));
        QCOMPARE(personal.node("p1").content, QByteArray("à moi, revu"));
        QCOMPARE(org.node("o1").content, QByteArray("à tous, revu"));
        QCOMPARE(uploads.files().size(), 3);
        QCOMPARE(filesIn(personalA), (QStringList { "a-perso.txt", "perso.txt" }));
        QCOMPARE(filesIn(orgA), (QStringList { "a-org.txt", "equipe.txt" }));
        QCOMPARE(filesIn(personalB), (QStringList { "b.txt", "de-b.txt" }));
        QCOMPARE(fileBytes(personalA + "/perso.txt"), QByteArray("à moi, revu"));
        QCOMPARE(fileBytes(orgA + "/equipe.txt"), QByteArray("à tous, revu"));
    }
};

KORVANE_TEST(SyncCycleAppTest)
#include "sync_cycle_app_test.moc"

} // namespace korvane::test
