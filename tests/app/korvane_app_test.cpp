#include "app/root/korvane_app.h"
#include "app/root/sync_account_binder.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "app/root/sync_bind_chain.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "desktop/korva_tray_service.h"
#include "core/storage/secure_token_storage.h"
#include "data_engine/app_database.h"
#include "data_engine/download_task_store.h"
#include "data_engine/pinned_item_store.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/upload_task_store.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/auth/presentation/login_page.h"
#include "features/download/application/download_manager.h"
#include "features/download/application/download_queue_cubit.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/pinning/application/pinned_items_cubit.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/quota/data/quota_remote_datasource.h"
#include "features/quota/presentation/rail_storage_gauge.h"
#include "features/search/data/search_history_store.h"
#include "features/security/presentation/security_page.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/presentation/settings_page.h"
#include "features/settings/presentation/settings_rail.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/storage/presentation/storage_page.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/domain/upload_status.h"
#include "l10n/app_l10n.h"
#include "platform_adapter/preferences.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_account_service.h"
#include "support/fake_content.h"
#include "support/fake_drive_tree.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroSignal>
#include <QFile>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

namespace korvane::test {

namespace {

QString activeDriveId(ServiceLocator& locator)
{
    const auto* loaded = std::get_if<ActiveDriveLoaded>(&locator.get<ActiveDriveCubit>().state());
    return loaded ? loaded->drive.id : QString();
}

void signInThroughThePage(KorvaneApp& app, const QString& email)
{
    auto* page = app.findChild<LoginPage*>();
    QVERIFY(page);
    page->emailField()->setText(email);
    page->passwordField()->setText(QStringLiteral("motdepasse"));
    page->submit();
}

SyncBindChain& bindChainOf(const KorvaneApp& app)
{
    return *app.findChild<SyncBindChain*>(QStringLiteral("syncBindChain"));
}

// Records the bind steps; a step can be held open or made to fail.
class RecordingBinder final : public QObject, public SyncAccountBinder {
    Q_OBJECT
public:
    QStringList calls;
    bool failNextBind = false;
    bool holdBinds = false;

    QCoro::Task<> bindToAccount(AuthUser user) override
    {
        calls << "bind:" + user.sub;
        if (holdBinds)
            co_await qCoro(this, &RecordingBinder::released);
        calls << "bound:" + user.sub;
        if (std::exchange(failNextBind, false))
            throw std::runtime_error("dossier impossible a creer");
    }
    QCoro::Task<> unbindFromAccount() override
    {
        calls << "unbind";
        co_return;
    }
    void setPaused(bool paused) override
    {
        calls << (paused ? "pause" : "resume");
        if (engine)
            engine->setUserPaused(paused);
    }
    // The mirror whose pause the tray shows, as the real binder reaches it.
    RealLocalSyncEngine* engine = nullptr;

Q_SIGNALS:
    void released();
};

} // namespace

class KorvaneAppTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The whole road: no stored session, the sign-in page, sign-in, the personal drive
    // loaded, sign-out, a second sign-in in the same process, and a session that cannot
    // be renewed ending on the sign-in page.
    void signInSignOutAndExpiry()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn("u-1");
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1100, 760);
        app.show();
        Router& router = app.router();
        QVERIFY(waitUntil([&] { return router.location() == "/login"; }));

        signInThroughThePage(app, QStringLiteral("jeanne@x.fr"));
        QVERIFY(waitUntil([&] { return router.location() == "/"; }));
        QVERIFY(waitUntil([&] { return activeDriveId(*f.locator) == "d-me"; }));
        QCOMPARE(f.preferences->getString(QStringLiteral("korvane.last_drive_id")), QStringLiteral("d-me"));

        AuthCubit& session = f.locator->get<AuthCubit>();
        runTask(session.logout());
        QVERIFY(waitUntil([&] { return router.location() == "/login"; }));
        QVERIFY(f.locator->get<ActiveDriveCubit>().is<ActiveDriveMissing>());
        QCOMPARE(f.preferences->getString(QStringLiteral("korvane.last_drive_id")), std::nullopt);

        // The same singletons serve a second sign-in.
        f.answerSignIn("u-2");
        signInThroughThePage(app, QStringLiteral("paul@x.fr"));
        QVERIFY(waitUntil([&] { return activeDriveId(*f.locator) == "d-me"; }));
        QVERIFY(waitUntil([&] { return router.location() == "/"; }));

        // A 401 whose renewal is refused ends the session.
        f.service.on("GET", "/api/v1/drives/d-gone", FakeResponse::error(401, "expire"));
        f.service.on("POST", "/api/v1/auth/refresh", FakeResponse::error(401, "refresh refuse"));
        QCoro::Task<> selection = f.locator->get<ActiveDriveCubit>().select(QStringLiteral("d-gone"));
        runTask(std::move(selection));
        QVERIFY(waitUntil([&] { return router.location() == "/login"; }));
        QVERIFY(std::holds_alternative<Unauthenticated>(session.state()));
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/auth/refresh").size(), 1);
    }

    // A sign-out leaves nothing for another account signing in next: the uploads under way
    // are aborted, the queued ones, the pins and the unsent edits are neither listed nor
    // sent, the download under way is canceled, the transfers panel has nothing to list
    // and the search field no recent query; that account's own uploads go. The same
    // account signing in again finds its queue, its pins and its edits where it left them.
    void signOutLeavesNoTransfersToTheNextSession_data()
    {
        QTest::addColumn<QString>("nextUser");
        QTest::newRow("another account") << QStringLiteral("u-b");
        QTest::newRow("the same account") << QStringLiteral("u-a");
    }
    void signOutLeavesNoTransfersToTheNextSession()
    {
        QFETCH(QString, nextUser);
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn("u-a");
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-a", "PERSONAL")));
        f.service.on("GET", "/api/v1/capabilities", FakeResponse::data(QJsonObject {}));
        f.service.on("GET", "/api/v1/files/limits", FakeResponse::data(QJsonObject {}));
        const QString uploadRoute = QStringLiteral("/api/v1/drives/:d/items/:p/children/:name/content");
        // The service is slow enough that the sign-out comes while the first files are on
        // their way and the others wait their turn.
        constexpr int onTheirWay = 1;
        constexpr int files = onTheirWay + 2;
        f.service.on("PUT", uploadRoute,
            FakeResponse::data(QJsonObject { { "id", "item-slow" }, { "name", "x" } }).withDelay(60000));
        f.service.on("GET", "/api/v1/drives/:d/items/:i/content", [](const RecordedRequest& request) {
            return contentAnswer(request, "contenu de a", "\"v1\"").withDelay(60000);
        });

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1100, 760);
        app.show();
        Router& router = app.router();
        QVERIFY(waitUntil([&] { return router.location() == "/login"; }));
        signInThroughThePage(app, QStringLiteral("a@x.fr"));
        QVERIFY(waitUntil([&] { return activeDriveId(*f.locator) == "d-a"; }));

        UploadQueueCubit& uploads = f.locator->get<UploadQueueCubit>();
        // The queue takes files once the local tables are the account's, which may come
        // after the drive.
        QVERIFY(waitUntil([&] { return !uploads.isSuspended(); }, 15000));
        for (int i = 0; i < files; ++i) {
            QFile file(f.folder.filePath(QStringLiteral("notes-a-%1.txt").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("donnees de a");
            file.close();
            runTask(uploads.enqueue(QStringLiteral("d-a"), file.fileName(), QStringLiteral("root-d-a")));
        }
        DownloadManager& downloads = f.locator->get<DownloadManager>();
        DownloadQueueCubit& downloadList = f.locator->get<DownloadQueueCubit>();
        const QString downloadId = runTask(downloads.enqueue(
            DownloadRequest { .driveId = "d-a", .itemId = "i-a", .fileName = "secret-a.txt", .totalBytes = 12 }));
        const auto sends = [&] { return f.service.requestsTo("PUT", uploadRoute); };
        const QString downloadRoute = QStringLiteral("/api/v1/drives/d-a/items/i-a/content");
        QVERIFY(waitUntil(
            [&] { return sends().size() == onTheirWay && f.service.requestsTo("GET", downloadRoute).size() == 1; },
            15000));
        // The list follows its table at most ten times a second.
        QVERIFY(waitUntil([&] { return uploads.state().size() == files; }));
        QCOMPARE(downloadList.state().size(), 1);
        SearchHistoryStore& searches = f.locator->get<SearchHistoryStore>();
        QVERIFY(searches.record(QStringLiteral("licenciement dupont")));
        PinnedItemStore pins(f.locator->get<AppDatabase>(), SystemClock::instance());
        runTask(pins.pin(QStringLiteral("i-a"), QStringLiteral("d-a"), false));
        PinnedItemsCubit& pinned = f.locator->get<PinnedItemsCubit>();
        QVERIFY(waitUntil([&] { return pinned.state() == QSet<QString> { "i-a" }; }));
        SyncJournalStore& outbox = f.locator->get<SyncJournalStore>();
        const qint64 edit = runTask(outbox.append(SyncJournalCompanion::insert({ .opId = "op-a",
            .driveId = "d-a",
            .opType = "rename",
            .createdAt = QDateTime::currentDateTimeUtc() })));

        runTask(f.locator->get<AuthCubit>().logout());
        QVERIFY(waitUntil([&] { return router.location() == "/login"; }));
        QVERIFY(waitUntil([&] { return uploads.state().isEmpty(); }));
        QVERIFY(downloadList.state().isEmpty());
        QVERIFY(searches.entries().isEmpty());
        DownloadTaskStore downloadRows(f.locator->get<AppDatabase>(), SystemClock::instance());
        QVERIFY(waitUntil([&] { return runTask(downloadRows.taskById(downloadId))->state == QLatin1String("canceled"); }));

        // What the signed-out account still tries to queue goes nowhere.
        runTask(uploads.enqueue(QStringLiteral("d-a"), f.folder.filePath("notes-a-0.txt"), QStringLiteral("root-d-a")));

        const bool sameAccount = nextUser == QLatin1String("u-a");
        const QString nextDrive = sameAccount ? QStringLiteral("d-a") : QStringLiteral("d-next");
        f.answerSignIn(nextUser);
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson(nextDrive, "PERSONAL")));
        f.service.on("PUT", uploadRoute, FakeResponse::data(QJsonObject { { "id", "item-next" }, { "name", "x" } }));
        // The file cut off by the sign-out may have reached the folder: looked for first.
        f.service.on("GET", "/api/v1/drives/:d/items/:p/children", FakeResponse::data(QJsonArray {}));
        signInThroughThePage(app, QStringLiteral("next@x.fr"));
        QVERIFY(waitUntil([&] { return activeDriveId(*f.locator) == nextDrive; }));
        if (sameAccount) {
            QVERIFY(waitUntil([&] { return sends().size() == onTheirWay + files; }));
            for (const RecordedRequest& sent : sends().mid(onTheirWay))
                QVERIFY2(sent.path.startsWith(QLatin1String("/api/v1/drives/d-a/items/root-d-a/children/")),
                    qPrintable(sent.path));
            QVERIFY(waitUntil([&] {
                return uploads.state().size() == files && std::all_of(uploads.state().begin(), uploads.state().end(),
                           [](const UploadTask& task) { return task.status == UploadStatus::completed; });
            }));
            QVERIFY(waitUntil([&] { return pinned.state() == QSet<QString> { "i-a" }; }));
            const std::vector<SyncJournalData> edits = runTask(outbox.all());
            QCOMPARE(edits.size(), std::size_t(1));
            QCOMPARE(edits.front().seq, edit);
            return;
        }
        QTest::qWait(300);
        QCOMPARE(sends().size(), onTheirWay);
        QCOMPARE(f.service.requestsTo("GET", downloadRoute).size(), 1);
        QVERIFY(uploads.state().isEmpty());
        QVERIFY(downloadList.state().isEmpty());
        QVERIFY(runTask(f.locator->get<UploadTaskStore>().loadAll()).empty());
        QVERIFY(pinned.state().isEmpty());
        QVERIFY(runTask(outbox.all()).empty());

        QFile own(f.folder.filePath(QStringLiteral("suivant.txt")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("donnees");
        own.close();
        runTask(uploads.enqueue(QStringLiteral("d-next"), own.fileName(), QStringLiteral("root-d-next")));
        QVERIFY(waitUntil([&] { return sends().size() == onTheirWay + 1; }));
        QCOMPARE(sends().last().path,
            QStringLiteral("/api/v1/drives/d-next/items/root-d-next/children/suivant.txt/content"));
        QVERIFY(waitUntil([&] {
            return uploads.state().size() == 1 && uploads.state().first().status == UploadStatus::completed;
        }));
    }

    // The quota figure follows what the user does: loaded at sign-in, and again after an
    // upload ends and after a deletion.
    void quotaReloadsAfterUploadsAndDeletions()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn("u-1");
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        const QString quotaPath = QStringLiteral("/api/v1/tenant/quotas/summary");
        f.service.on("GET", quotaPath, FakeResponse::data(QJsonObject { { "usedBytes", 5 }, { "quotaBytes", 10 } }));
        KorvaneAppDependencies dependencies = rootViewDependencies(*f.locator);
        QVERIFY(dependencies.uploadQueue);
        QuotaSummaryCubit quota(f.locator->get<QuotaRemoteDatasource>(), nullptr, std::chrono::milliseconds(0));
        dependencies.quota = &quota;
        KorvaneApp app(dependencies);
        app.resize(1100, 760);
        app.show();
        QVERIFY(waitUntil([&] { return app.router().location() == "/login"; }));
        const auto loads = [&] { return f.service.requestsTo("GET", quotaPath).size(); };
        QCOMPARE(loads(), 0);

        signInThroughThePage(app, QStringLiteral("jeanne@x.fr"));
        // The sign-in asks once, and the rail's gauge once as it comes on screen.
        QVERIFY(waitUntil([&] { return loads() == 2; }));
        Q_EMIT dependencies.uploadQueue->completed(UploadCompletion { .taskId = QStringLiteral("t1"),
            .driveId = QStringLiteral("d-me"),
            .parentId = QStringLiteral("root-d-me"),
            .fileName = QStringLiteral("a.txt") });
        QVERIFY(waitUntil([&] { return loads() == 3; }));
        // Deletions reach the application's holder, after its debounce.
        f.locator->get<DeletionBroadcaster>().emitEvent(DeletionEvent { QStringLiteral("d-me"), { QStringLiteral("i1") } });
        QVERIFY(waitUntil([&] { return loads() == 4; }, 10000));
    }

    // The rail's storage gauge shows the figure and nothing more: a click on it opens no
    // page and leaves the route as it was.
    void theRailsStorageGaugeTakesNoClick()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn("u-1");
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/tenant/quotas/summary",
            FakeResponse::data(QJsonObject { { "usedBytes", 5 }, { "quotaBytes", 10 } }));
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1440, 900);
        app.show();
        QVERIFY(waitUntil([&] { return app.router().location() == "/login"; }));
        signInThroughThePage(app, QStringLiteral("jeanne@x.fr"));
        RailStorageGauge* gauge = nullptr;
        QVERIFY(waitUntil([&] {
            gauge = app.findChild<RailStorageGauge*>();
            return gauge && gauge->isVisible() && gauge->height() > 0;
        }));
        const QString before = app.router().location();
        // The rail scrolls: the click goes to the part of the gauge it shows.
        for (QWidget* ancestor = gauge->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(ancestor)) {
                scroll->ensureWidgetVisible(gauge);
                break;
            }
        }
        QTest::mouseClick(gauge, Qt::LeftButton, {}, gauge->visibleRegion().boundingRect().center());
        QTest::qWait(50);
        const StoragePage* storage = app.findChild<StoragePage*>();
        QVERIFY(!storage || !storage->isVisible());
        QCOMPARE(app.router().location(), before);
        QCOMPARE(gauge->cursor().shape(), Qt::ArrowCursor);
    }

    // In a folder the user only reads, the rail's create entries and the app bar's
    // "Importer un dossier" are offered all the same: the service refuses what it must.
    void createActionsShowInAFolderTheUserOnlyReads()
    {
        RootFixture f;
        QVERIFY(f.start());
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.addFolder(tree.rootId(), QStringLiteral("Lu seulement"));
        f.answerSignIn(QStringLiteral("u-1"));
        QJsonObject drive = rootDriveJson(QStringLiteral("d-me"), QStringLiteral("PERSONAL"));
        drive.insert(QStringLiteral("rootItemId"), tree.rootId());
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(drive));
        f.service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(drive));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { drive }));
        tree.serve(f.service);
        const QString rightPath = QStringLiteral("/api/v1/drives/:d/items/:id/shares/resolved");
        f.service.on("GET", rightPath, FakeResponse::data(QJsonObject { { "effectivePermission", "READ" } }));
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1440, 900);
        app.show();
        f.signIn();
        QVERIFY(waitUntil([&] {
            const auto* page = app.findChild<FilesBrowserPage*>();
            return page && page->isVisible() && f.locator->get<ActiveDriveCubit>().is<ActiveDriveLoaded>();
        }));
        QWidget* rail = app.findChild<QWidget*>(QStringLiteral("contextRail"));
        QVERIFY(rail);
        // Whatever the service tells of the folder's right, once it had the time to.
        QTest::qWait(300);
        QStringList entries;
        for (const ShellNavRow* row : rail->findChildren<ShellNavRow*>()) {
            if (row->isVisibleTo(rail))
                entries.append(row->text());
        }
        for (const QString& entry : QStringList { "Nouveau dossier", "Document texte", "Feuille de calcul", "Présentation" })
            QVERIFY2(entries.contains(entry), qPrintable(entry));
        auto* import = app.findChild<QWidget*>(QStringLiteral("importFolderButton"));
        QVERIFY(import && import->isVisible());
    }

    // A database that fails its check at opening is replaced, and the user is told once,
    // when the view is on screen: start-up builds the view before its window shows it,
    // and the services may have opened the file by then.
    void aDamagedDatabaseIsToldOnceOnScreen()
    {
        RootFixture f;
        {
            QFile damaged(f.folder.filePath(QStringLiteral("korvane_files.sqlite")));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray(8192, 'x'));
        }
        QVERIFY(f.start());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("endommagée")));
        runTask(f.locator->get<AppDatabase>().readSyncState(QStringLiteral("d-me")));
        QCoreApplication::processEvents();

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* app = new KorvaneApp(rootViewDependencies(*f.locator));
        QVERIFY(app->findChildren<ToastView*>().isEmpty());
        layout->addWidget(app);
        // The toasts the user sees are those of the window.
        const auto notices = [&] {
            int count = 0;
            for (ToastView* toast : KorvaToast::of(&window)->active())
                count += toast->spec().message == AppDatabase::damageNoticeText() ? 1 : 0;
            return count;
        };
        window.show();
        QVERIFY(waitUntil([&] { return notices() == 1; }));
        QCOMPARE(AppDatabase::damageNoticeText(),
            QStringLiteral("La base locale était endommagée ; elle a été recréée. Vos fichiers seront resynchronisés."));

        window.hide();
        window.show();
        runTask(f.locator->get<AppDatabase>().readSyncState(QStringLiteral("d-me")));
        QCoreApplication::processEvents();
        QCOMPARE(notices(), 1);
    }

    // A stored session is restored behind the splash page and brings back the drive the
    // user last worked in.
    void storedSessionRestoresTheRememberedDrive()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.preferences->setString(QStringLiteral("korvane.last_drive_id"), QStringLiteral("d-org"));
        f.service.on("GET", "/api/v1/users/me",
            FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/drives/d-org", FakeResponse::data(rootDriveJson("d-org", "ORGANIZATION")));

        KorvaneApp app(rootViewDependencies(*f.locator));
        QCOMPARE(app.router().location(), QStringLiteral("/splash"));
        QVERIFY(waitUntil([&] { return activeDriveId(*f.locator) == "d-org"; }));
        QCOMPARE(app.router().location(), QStringLiteral("/"));
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/me/drive").size(), 0);
    }

    // The settings route shows the settings; their account security entry leads to the
    // security page (read over the application's HTTP client), whose back action returns
    // to the settings; choosing English re-texts the open pages at once; the settings'
    // back action goes home.
    void settingsRouteLeadsToAccountSecurityAndSwitchesLanguage()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.service.on("GET", "/api/v1/users/me",
            FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/sessions", FakeResponse::data(QJsonArray {}));

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1200, 800);
        app.show();
        QVERIFY(waitUntil([&] { return app.router().location() == "/"; }));
        app.router().go(QStringLiteral("/settings"));
        QVERIFY(waitUntil([&] { return app.findChild<SettingsPage*>() != nullptr; }));
        auto* settings = app.findChild<SettingsPage*>();
        settings->findChild<SettingsRailEntry*>(QStringLiteral("railEntry-security"))->click();
        QVERIFY(waitUntil([&] { return settings->findChild<AppListTile*>(QStringLiteral("accountSecurityEntry")); }));
        Q_EMIT settings->findChild<AppListTile*>(QStringLiteral("accountSecurityEntry"))->clicked();
        QVERIFY(waitUntil([&] { return app.findChild<SecurityPage*>() != nullptr; }));
        QVERIFY(waitUntil([&] { return f.service.requestsTo("GET", "/api/v1/sessions").size() == 1; }));
        app.findChild<SecurityPage*>()->findChild<AppIconButton*>(QStringLiteral("securityBackButton"))->click();
        QVERIFY(waitUntil([&] { return app.findChild<SecurityPage*>() == nullptr; }));

        QCOMPARE(AppL10n::of(settings).localeName(), QStringLiteral("fr"));
        settings->findChild<SettingsRailEntry*>(QStringLiteral("railEntry-preferences"))->click();
        QVERIFY(waitUntil([&] { return settings->findChild<QComboBox*>(QStringLiteral("languageSelect")); }));
        Q_EMIT settings->findChild<QComboBox*>(QStringLiteral("languageSelect"))->activated(0);
        QCOMPARE(AppL10n::of(settings).localeName(), QStringLiteral("en"));
        QCOMPARE(f.locator->get<Preferences>().getString(LocaleCubit::key), std::optional<QString>("en"));

        settings->findChild<AppIconButton*>(QStringLiteral("backButton"))->click();
        QVERIFY(waitUntil([&] { return app.router().location() == "/"; }));
    }

    // "Modifier le profil", "Modifier le mot de passe" and "Sécurité du compte" all open
    // the account security page as it is: at its top, with no field taking the keys, once
    // the profile has loaded too.
    void accountEntriesOpenTheSecurityPage_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Modifier le profil") << "account" << "editProfile";
        QTest::newRow("Modifier le mot de passe") << "account" << "editPassword";
        QTest::newRow("Sécurité du compte") << "security" << "accountSecurityEntry";
    }
    void accountEntriesOpenTheSecurityPage()
    {
        QFETCH(QString, section);
        QFETCH(QString, entry);
        RootFixture f;
        QVERIFY(f.start());
        f.secureStore->setValue(SecureTokenStorage::accessTokenKey, tokenWithClaims({ { "sub", "u-1" } }));
        f.secureStore->setValue(SecureTokenStorage::refreshTokenKey, QStringLiteral("rt-1"));
        f.service.on("GET", "/api/v1/users/me",
            FakeResponse::data(QJsonObject { { "id", "u-1" }, { "username", "jeanne" } }));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        test::FakeAccountService account(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1200, 700);
        app.show();
        QVERIFY(waitUntil([&] { return app.router().location() == "/"; }));
        app.router().go(QStringLiteral("/settings"));
        QVERIFY(waitUntil([&] { return app.findChild<SettingsPage*>() != nullptr; }));
        auto* settings = app.findChild<SettingsPage*>();
        settings->findChild<SettingsRailEntry*>(QStringLiteral("railEntry-") + section)->click();
        QWidget* opener = nullptr;
        QVERIFY(waitUntil([&] {
            for (QWidget* shown : settings->findChildren<QWidget*>(entry)) {
                if (shown->isVisible())
                    opener = shown;
            }
            return opener != nullptr;
        }));
        if (auto* tile = qobject_cast<AppListTile*>(opener))
            Q_EMIT tile->clicked();
        else
            qobject_cast<QAbstractButton*>(opener)->click();

        SecurityPage* page = nullptr;
        QVERIFY(waitUntil([&] { return (page = app.findChild<SecurityPage*>()) != nullptr; }));
        QVERIFY(waitUntil([&] { return page->findChild<QWidget*>(QStringLiteral("profileForm")) != nullptr; }));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("securityScroll"));
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        const QWidget* focused = QApplication::focusWidget();
        QVERIFY2(!focused || !page->isAncestorOf(focused) || !qobject_cast<const QLineEdit*>(focused),
            qPrintable(focused ? focused->objectName() : QString()));
    }

    // Sign-in then an immediate sign-out: the bind ends before the unbind starts; a
    // failed bind is only logged; the tray's pause item reaches the binder, and the
    // tray shows what the mirror's engine then reports.
    void syncBindingFollowsTheSession()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn("u-1");
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        auto binder = std::make_shared<RecordingBinder>();
        binder->engine = &f.locator->get<RealLocalSyncEngine>();
        f.locator->get<KorvaTrayService>().initialize();

        // In place of the mirror's own binder, which the locator already holds.
        KorvaneAppDependencies dependencies = rootViewDependencies(*f.locator);
        dependencies.syncBinder = binder.get();
        KorvaneApp app(dependencies);
        QVERIFY(waitUntil([&] { return app.router().location() == "/login"; }));
        QVERIFY(waitUntil([&] { return bindChainOf(app).isIdle(); }));
        QCOMPARE(binder->calls, QStringList { "unbind" });

        binder->holdBinds = true;
        signInThroughThePage(app, QStringLiteral("jeanne@x.fr"));
        QVERIFY(waitUntil([&] { return binder->calls.contains("bind:u-1"); }));
        runTask(f.locator->get<AuthCubit>().logout());
        QCOMPARE(binder->calls.last(), QStringLiteral("bind:u-1")); // the unbind waits
        Q_EMIT binder->released();
        QVERIFY(waitUntil([&] { return bindChainOf(app).isIdle(); }));
        QCOMPARE(binder->calls, (QStringList { "unbind", "bind:u-1", "bound:u-1", "unbind" }));

        binder->holdBinds = false;
        binder->failNextBind = true;
        QTest::ignoreMessage(QtWarningMsg, "bind/unbind sync en echec (best-effort): dossier impossible a creer");
        signInThroughThePage(app, QStringLiteral("jeanne@x.fr"));
        QVERIFY(waitUntil([&] { return binder->calls.count("bound:u-1") == 2; }));
        runTask(f.locator->get<AuthCubit>().logout());
        QVERIFY(waitUntil([&] { return bindChainOf(app).isIdle(); }));
        QCOMPARE(binder->calls.last(), QStringLiteral("unbind"));

        KorvaTrayService& tray = f.locator->get<KorvaTrayService>();
        tray.onTrayMenuItemClick(QStringLiteral("pause"));
        QVERIFY(tray.isSyncPaused());
        tray.onTrayMenuItemClick(QStringLiteral("pause"));
        QVERIFY(!tray.isSyncPaused());
        QCOMPARE(binder->calls.mid(binder->calls.size() - 2), (QStringList { "pause", "resume" }));
        // Paused by the user, the mirror stays paused through a sign-in (its start).
        tray.onTrayMenuItemClick(QStringLiteral("pause"));
        runTask(f.locator->get<RealLocalSyncEngine>().start());
        QVERIFY(f.locator->get<RealLocalSyncEngine>().pauseState().userPaused);
        QVERIFY(tray.isSyncPaused());
    }

    // The tray follows the upload queue: a failed upload is an error, also beside one
    // still to send; a queue of finished and canceled tasks leaves it idle.
    void trayFollowsTheUploadQueue_data()
    {
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<int>("tray");
        QTest::newRow("a failed upload") << QStringList { upload_state::done, upload_state::failed }
                                         << int(TraySyncState::error);
        QTest::newRow("failed beside running") << QStringList { upload_state::running, upload_state::failed }
                                               << int(TraySyncState::error);
        QTest::newRow("nothing left to send") << QStringList { upload_state::done, upload_state::canceled }
                                              << int(TraySyncState::idle);
    }
    void trayFollowsTheUploadQueue()
    {
        QFETCH(QStringList, states);
        QFETCH(int, tray);
        RootFixture f;
        QVERIFY(f.start());
        KorvaTrayService& trayService = f.locator->get<KorvaTrayService>();
        trayService.initialize();
        KorvaneApp app(rootViewDependencies(*f.locator));
        // With no stored session the view settles signed out first; the queue is then
        // taken up as a sign-in takes it up.
        QVERIFY(waitUntil([&] { return std::holds_alternative<Unauthenticated>(f.locator->get<AuthCubit>().state()); }));
        UploadQueueCubit& queue = f.locator->get<UploadQueueCubit>();
        queue.resume();
        for (int index = 0; index < states.size(); ++index) {
            const QString id = QStringLiteral("t%1").arg(index);
            UploadQueueCompanion row = UploadQueueCompanion::insert({ .id = id,
                .driveId = QStringLiteral("d1"),
                .parentId = QStringLiteral("p1"),
                .fileName = id + QStringLiteral(".txt"),
                .localPath = f.folder.filePath(id),
                .createdAt = QDateTime::currentDateTimeUtc() });
            row.totalBytes = 3;
            row.state = states.at(index);
            runTask(f.locator->get<UploadTaskStore>().enqueue(std::move(row)));
        }
        QVERIFY(waitUntil([&] { return queue.state().size() == states.size(); }));
        QCOMPARE(int(trayService.currentState()), tray);
    }
};

KORVANE_TEST(KorvaneAppTest)

} // namespace korvane::test

#include "korvane_app_test.moc"
