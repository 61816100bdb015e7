/*
 * Runs the uninstall cleanup at three depths: as a call on a started set of services, through the
 * whole start-up sequence inside the test process, and in the real executable as a child process.
 * Each run first plants what an installed application leaves behind, such as secrets, registry
 * entries, a status file and a database row, and afterwards checks that these are gone. Sign-out
 * requests go to a fake service on loopback, and files lie in a temporary folder. A further test
 * holds the instance lock itself, to play an application that is still running when the cleanup
 * starts.
 */
#include "app/config/app_config.h"
#include "app/startup/bootstrap.h"
#include "app/startup/startup_steps.h"
#include "core/storage/secure_token_storage.h"
#include "data_engine/app_database.h"
#include "desktop/instance_lock.h"
#include "desktop/single_instance.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/fake_process_runner.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "platform_adapter/ini_preferences.h"
#include "platform_adapter/registry_stand_in_runner.h"
#include "platform_adapter/secure_store_keychain.h"
#include "platform_adapter/xdg_platform_paths.h"
#include "root_fixture.h"
#include "services/cleanup/local_data_purge_service.h"
#include "services/explorer/linux_file_manager_service.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"
#include "services/network/tls_pinning_config.h"
#include "support/fake_service.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

namespace korvane::test {

namespace {

// Creates the missing parent folders first, because QFile::open does not. An existing file is
// truncated, and the result is true only if every byte was accepted, so callers wrap it in
// QVERIFY.
bool writeTextFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Waits for the query to end, so a test can compare the count directly.
qint64 driveItemCount(AppDatabase& database)
{
    std::function<qint64(DbConnection&)> count = [](DbConnection& db) {
        qint64 rows = 0;
        // COUNT(*) yields one row even for an empty table, so the callback runs and sets 0 after a
        // purge.
        db.query(QStringLiteral("SELECT COUNT(*) FROM drive_items"), {},
            [&rows](Statement& row) { rows = row.columnInt64(0); });
        return rows;
    };
    return runTask(database.run<qint64>(std::move(count)));
}

// Adds the single row that the cleanup has to purge. The id is fixed, so one call on an empty
// database gives a count of 1, the number that purgedRows is compared with.
void addDriveItem(AppDatabase& database)
{
    // One second after the epoch, in UTC, keeps the row the same on each run and in each time
    // zone.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
    runTask(database.upsertItem(DriveItemsCompanion::insert({ .id = QStringLiteral("i1"),
        .driveId = QStringLiteral("d1"),
        .name = QStringLiteral("a.txt"),
        .kind = QStringLiteral("file"),
        .createdAt = at,
        .updatedAt = at })));
}

// Registers what the application writes to the registry stand-in for a sync folder.
void registerExplorerEntries(ProcessRunner& runner, const QString& folder)
{
    // A QVERIFY that fails in here marks the running test as failed but returns only from this
    // helper, so the caller goes on to its next line.
    WindowsShellNamespaceService shellNamespace(runner);
    WindowsContextMenuService contextMenu(runner);
    QVERIFY(runTask(shellNamespace.registerEntry(folder, std::nullopt)));
    QVERIFY(runTask(contextMenu.registerVerbs(QStringLiteral("/opt/korvane/korvane_app"), folder, std::nullopt)));
}

// Judges by the outcome of the query command alone: it succeeds when the key is there. The output
// is not parsed.
bool registryHolds(const RegistryStandInRunner& runner, const QString& key)
{
    return runner.registry().run({ QStringLiteral("query"), key }).succeeded();
}

} // namespace

// The class has Q_OBJECT in a .cpp file, so the .moc include at the end of the file must stay, or
// its meta-object code is missing. The tests share no members: each builds its own folder, store
// and service.
class UninstallCleanupStartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The services as start-up builds them, over the loopback fake service: the session
    // is signed out there and every secret goes. The sync folder service is registered,
    // so the sync folders are known; with --keep-files none is deleted.
    void uninstallCleanupThroughTheServices()
    {
        RootFixture f;
        f.environment->set("LOCALAPPDATA", f.folder.filePath("local"));
        QVERIFY(f.start());
        f.service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
        ServiceLocator& l = *f.locator;
        registerExplorerEntries(l.get<ProcessRunner>(), "C:\\Users\\alice\\Korvane");
        QVERIFY(writeTextFile(f.folder.filePath("local/Korvane/shell_status.json"), "{}"));
        // The session is good for another 900 seconds, so the cleanup meets a signed-in user. The
        // logout request below must carry rt-1.
        runTask(l.get<SecureTokenStorage>().save("at-1", QDateTime::currentDateTimeUtc().addSecs(900), "rt-1"));
        // A secret that is not a session token. The empty store at the end thus shows that the
        // wipe reaches beyond what the sign-out itself would clear.
        f.secureStore->setValue("korvane.e2ee.priv.k1", "private-key");
        addDriveItem(l.get<AppDatabase>());
        f.preferences->setString(LocalDataPurgeService::lastDriveIdKey, "d1");

        const UninstallCleanupResult result
            = runTask(startup::runUninstallCleanup(l, { "--uninstall-cleanup", "--keep-files" }));

        const QList<RecordedRequest> logouts = f.service.requestsTo("POST", "/api/v1/auth/logout");
        QCOMPARE(logouts.size(), 1);
        // The token arrives at the service although the store is empty afterwards, so the cleanup
        // has to read it before it wipes the secrets.
        QCOMPARE(logouts.first().jsonObject().value("refresh_token").toString(), QStringLiteral("rt-1"));
        QVERIFY(result.signedOutOnServer);
        QVERIFY(result.secretsWiped);
        QVERIFY(f.secureStore->keys().isEmpty());
        QVERIFY(result.shellUnregistered);
        QVERIFY(!runTask(l.get<WindowsShellNamespaceService>().isRegistered()));
        QVERIFY(!QFileInfo::exists(f.folder.filePath("local/Korvane/shell_status.json")));
        QVERIFY(result.databasePurged);
        // The one row added above is the one row reported. The count that follows also shows that
        // the database can still be queried after the purge.
        QCOMPARE(result.purgedRows, 1);
        QCOMPARE(driveItemCount(l.get<AppDatabase>()), 0);
        QVERIFY(!f.preferences->contains(LocalDataPurgeService::lastDriveIdKey));
        // Both checks are needed: an empty deleted list alone could also mean that no sync folder
        // was known.
        QVERIFY(result.syncFoldersKnown);
        QVERIFY(result.deleted.isEmpty());
    }

    // The whole start-up sequence with the uninstall arguments, over the loopback fake
    // service: it signs out there, empties the store and ends before the single-instance
    // step and the window.
    void startupEndsAfterTheCleanup()
    {
        // Declared first and so destroyed last: the context and what it holds open under this
        // folder are gone before the folder is removed.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        FakeService service;
        QVERIFY(service.start());
        service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
        auto environment = std::make_shared<FakeEnvironment>();
        environment->set("LOCALAPPDATA", folder.filePath("local"));
        auto store = std::make_shared<InMemorySecureStore>();
        // Only the refresh token is stored, with no access token beside it, so the sign-out has to
        // manage with that alone.
        store->setValue(SecureTokenStorage::refreshTokenKey, "rt-9");
        store->setValue("korvane.e2ee.priv.k1", "private-key");
        auto registry = std::make_shared<RegistryStandInRunner>(
            std::make_shared<FakeProcessRunner>(), folder.filePath("config/current_user_registry.json"));
        registerExplorerEntries(*registry, "C:\\Users\\alice\\Korvane");
        const QString statusFile = folder.filePath("local/Korvane/shell_status.json");
        QVERIFY(writeTextFile(statusFile, "{}"));
        QTcpServer instancePort;
        QVERIFY(instancePort.listen(QHostAddress::LocalHost));

        StartupContext context;
        // The reverse order of the first test: the cleanup argument must be recognised when it
        // does not come first.
        context.args = { "--keep-files", "--uninstall-cleanup" };
        context.instancePort = instancePort.serverPort();
        context.services.environment = environment;
        context.services.paths = std::make_shared<FakePlatformPaths>(folder.path());
        context.services.preferences = std::make_shared<InMemoryPreferences>();
        context.services.secureStore = store;
        context.services.processRunner = registry;
        context.services.databasePath = folder.filePath("korvane_files.sqlite");
        context.services.http.baseUrl = service.baseUrl();
        context.services.http.pins = TlsPinningConfig();

        QCOMPARE(runTask(bootstrap(&context)), StartupOutcome::ExitProcess);

        const QList<RecordedRequest> logouts = service.requestsTo("POST", "/api/v1/auth/logout");
        QCOMPARE(logouts.size(), 1);
        QCOMPARE(logouts.first().jsonObject().value("refresh_token").toString(), QStringLiteral("rt-9"));
        QVERIFY(store->keys().isEmpty());
        QVERIFY(!registryHolds(*registry, WindowsShellNamespaceService::classKey));
        QVERIFY(!registryHolds(*registry, WindowsContextMenuService::applicationKey));
        QVERIFY(!QFileInfo::exists(statusFile));
        QVERIFY(!instancePort.waitForNewConnection(0));
        // Both would be set by steps that come after the cleanup, so null pointers show that the
        // sequence stopped there.
        QVERIFY(!context.instanceServer);
        QVERIFY(!context.window);
    }

    // An instance runs on the data folder (it holds the folder's lock and the port): the
    // cleanup asks it to quit over the single-instance channel and waits. One that quits
    // leaves the cleanup to run; one that stays makes the cleanup touch nothing and end
    // with its own code, so that its mirror never sees the folder and the database go.
    void cleanupWaitsForTheRunningInstance_data()
    {
        QTest::addColumn<bool>("instanceQuits");
        QTest::newRow("the instance quits") << true;
        QTest::newRow("the instance stays") << false;
    }
    void cleanupWaitsForTheRunningInstance()
    {
        QFETCH(bool, instanceQuits);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        FakeService service;
        QVERIFY(service.start());
        service.on("POST", "/api/v1/auth/logout", FakeResponse::noContent());
        auto paths = std::make_shared<FakePlatformPaths>(folder.path());
        auto store = std::make_shared<InMemorySecureStore>();
        store->setValue(SecureTokenStorage::refreshTokenKey, "rt-live");

        // The running instance: the data folder's lock and the single-instance server.
        InstanceLock::Outcome held = InstanceLock::acquire(paths->applicationSupportDir());
        // The outcome is a variant. The pointer is null when it holds something other than a lock,
        // and the test then stops at the next line.
        auto* heldLock = std::get_if<std::unique_ptr<InstanceLock>>(&held);
        QVERIFY(heldLock);
        // Moved out of the variant so that this pointer is the sole owner and the reset in the
        // callback really releases the lock.
        std::unique_ptr<InstanceLock> instanceLock = std::move(*heldLock);
        QTcpServer instanceServer;
        QVERIFY(instanceServer.listen(QHostAddress::LocalHost));
        QStringList received;
        // The callback runs from this thread's event loop, while bootstrap below is being waited
        // for. It keeps just the latest message.
        SingleInstance::listen(&instanceServer, [&](const QStringList& args) {
            received = args;
            // Only the lock is released; the server goes on listening in both cases. The cleanup
            // must therefore take the freed lock, not a closed port, as the sign that the instance
            // has gone.
            if (instanceQuits && SingleInstance::isQuitRequest(args))
                instanceLock.reset();
        });

        StartupContext context;
        context.args = { "--uninstall-cleanup" };
        context.instancePort = instanceServer.serverPort();
        // When the instance stays, this wait is used up in full, so it is kept short. It must
        // remain well below the limit of 30000 passed to runTask, or the test would time out
        // before the refusal comes.
        context.runningInstanceQuitWait = std::chrono::milliseconds(1500);
        context.services.environment = std::make_shared<FakeEnvironment>();
        // The same paths object that the lock was acquired with, so the cleanup contends for the
        // same data folder.
        context.services.paths = paths;
        context.services.preferences = std::make_shared<InMemoryPreferences>();
        context.services.secureStore = store;
        context.services.processRunner = std::make_shared<RegistryStandInRunner>(
            std::make_shared<FakeProcessRunner>(), folder.filePath("config/current_user_registry.json"));
        context.services.databasePath = folder.filePath("korvane_files.sqlite");
        context.services.http.baseUrl = service.baseUrl();
        context.services.http.pins = TlsPinningConfig();

        const StartupOutcome outcome = runTask(bootstrap(&context), 30000);

        // Exactly the quit request: the cleanup's own argument must not be forwarded to the
        // instance.
        QCOMPARE(received, QStringList { QStringLiteral("--quit") });
        if (instanceQuits) {
            QCOMPARE(outcome, StartupOutcome::ExitProcess);
            QCOMPARE(service.requestsTo("POST", "/api/v1/auth/logout").size(), 1);
            QVERIFY(store->keys().isEmpty());
        } else {
            QCOMPARE(outcome, StartupOutcome::CleanupRefused);
            QVERIFY(!context.refusal.headline.isEmpty());
            // The refusal comes before the services are built. That is why no logout was sent, the
            // token is still stored and the database file was never created.
            QVERIFY(!context.locator);
            QVERIFY(service.requestsTo("POST", "/api/v1/auth/logout").isEmpty());
            QCOMPARE(store->value(SecureTokenStorage::refreshTokenKey), std::optional<QString>("rt-live"));
            QVERIFY(!QFileInfo::exists(folder.filePath("korvane_files.sqlite")));
        }
    }

    // The real executable in a temporary home: it cleans up and exits with code 0 without
    // taking the single-instance port and without a window. The compiled service address
    // of a test build is empty, so its sign-out goes nowhere; the start-up run above
    // covers the sign-out.
    void theExecutableCleansUpAndExits()
    {
        if (!AppConfig::compiledValues().apiBaseUrl.isEmpty())
            QSKIP("this build names a real service, which the cleanup's sign-out would reach");
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // One set of variables serves both sides: the test derives its paths from it, and the
        // child later gets the same home and XDG folders. Both therefore resolve the same files.
        FakeEnvironment layout;
        layout.set("HOME", temp.filePath("home"));
        layout.set("XDG_CONFIG_HOME", temp.filePath("config"));
        layout.set("XDG_DATA_HOME", temp.filePath("data"));
        layout.set("XDG_STATE_HOME", temp.filePath("state"));
        const XdgPlatformPaths paths(layout);
        const QString statusFile = temp.filePath("local/Korvane/shell_status.json");
        const QString syncFile = temp.filePath("home/Korvane/a.txt");

        // The JSON file is what links the two processes. This same object is queried after the
        // child has ended and must then see the child's changes.
        RegistryStandInRunner registry(
            std::make_shared<FakeProcessRunner>(), paths.configDir() + QStringLiteral("/current_user_registry.json"));
        registerExplorerEntries(registry, temp.filePath("home/Korvane"));
        // The same entries in the file managers of this desktop.
        QVERIFY(writeTextFile(temp.filePath("bin/nautilus"), "#!/bin/sh\n"));
        // The stub needs the execute permission to pass as a program.
        QVERIFY(QFile::setPermissions(temp.filePath("bin/nautilus"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Set before the locations are taken from the layout. It is not copied to the child, which
        // keeps the system's PATH, so the removal must work whether or not nautilus is installed
        // there.
        layout.set("PATH", temp.filePath("bin"));
        LinuxFileManagerService fileManagers(LinuxFileManagerService::locationsFrom(layout));
        QVERIFY(fileManagers.registerFolder(KORVANE_APP_EXECUTABLE, temp.filePath("home/Korvane"), std::nullopt));
        // Without this check, the missing folder at the end would prove nothing.
        QVERIFY(QFileInfo::exists(fileManagers.nautilusScriptsFolder()));
        QVERIFY(writeTextFile(statusFile, R"({"version":1,"statuses":{}})"));
        QVERIFY(writeTextFile(syncFile, "mes notes"));
        {
            // The inner scope closes and destroys the database before the child opens the same
            // SQLite file.
            AppDatabase database(paths.applicationSupportDir() + QStringLiteral("/korvane_files.sqlite"));
            addDriveItem(database);
            runTask(database.close());
        }
        // Opened for this statement only. The check at the end opens the file afresh, so it reads
        // what the child left on disk.
        IniPreferences::open(IniPreferences::defaultFilePath(paths))
            ->setString(LocalDataPurgeService::lastDriveIdKey, "d1");
        // The real keychain belongs to the user's session and not to the temporary folder, so the
        // test writes to it only when the variable is exactly 1.
        const bool withKeychain = qEnvironmentVariable("KORVANE_SECRET_SERVICE") == QLatin1String("1");
        if (withKeychain)
            runTask(KeychainSecureStore().write(SecureTokenStorage::refreshTokenKey, "rt-process"));

        // Held by the test: an instance that reached the single-instance step would find it
        // taken and connect here to forward its command line.
        // The instance port lies in the ephemeral range, so another test's connection may
        // hold the first user's port for a moment: the next user name is as good.
        QString user;
        QTcpServer instancePort;
        // Each attempt makes a new name and so a new port: process 4242 tries
        // korvane-uninstall-4242-0, then korvane-uninstall-4242-1, up to 20 names. The loop ends
        // at the first port it gets, and user keeps the matching name for the child.
        for (int attempt = 0; attempt < 20 && !instancePort.isListening(); ++attempt) {
            user = QStringLiteral("korvane-uninstall-%1-%2").arg(QCoreApplication::applicationPid()).arg(attempt);
            instancePort.listen(QHostAddress::LocalHost, SingleInstance::portForUser(user));
        }
        QVERIFY(instancePort.isListening());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The dereference relies on all four variables being set in the layout above. A name added
        // here must be set there too.
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" })
            environment.insert(name, *layout.variable(QString::fromLatin1(name)));
        environment.insert("LOCALAPPDATA", temp.filePath("local"));
        // Otherwise an inherited value could point to a home outside the temporary folder.
        environment.remove("USERPROFILE");
        // Both variables get the name whose port is held above, so the child works out that same
        // port whichever of them it reads.
        environment.insert("USER", user);
        environment.insert("USERNAME", user);
        // Lets the child start on a machine without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(KORVANE_APP_EXECUTABLE), { "--uninstall-cleanup", "--keep-files" });
        // Also false when the program could not be started at all, not only after the 120 seconds.
        QVERIFY2(app.waitForFinished(120'000), "the cleanup did not end");
        // The exit code means something only after a normal exit, so the status is tested first.
        // The child's error output becomes the failure message.
        QVERIFY2(
            app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, app.readAllStandardError().constData());

        // Waiting for the process did not run this thread's event loop, so a connection from the
        // child would still be queued and a wait of 0 is enough to find it.
        QVERIFY(!instancePort.waitForNewConnection(0));
        QVERIFY(!QFileInfo::exists(statusFile));
        QVERIFY(!registryHolds(registry, WindowsShellNamespaceService::classKey));
        QVERIFY(!registryHolds(registry, WindowsContextMenuService::applicationKey));
        QVERIFY(!QFileInfo::exists(fileManagers.nautilusScriptsFolder()));
        // The bookmarks file has to survive, as opening it must succeed; just the entry for the
        // sync folder goes.
        QFile bookmarks(fileManagers.gtkBookmarksFile());
        QVERIFY(bookmarks.open(QIODevice::ReadOnly));
        QVERIFY(!bookmarks.readAll().contains("Korvane"));
        // The user's own file stays because of --keep-files.
        QVERIFY(QFileInfo::exists(syncFile));
        QVERIFY(!IniPreferences::open(IniPreferences::defaultFilePath(paths))
                     ->contains(LocalDataPurgeService::lastDriveIdKey));
        AppDatabase database(paths.applicationSupportDir() + QStringLiteral("/korvane_files.sqlite"));
        QCOMPARE(driveItemCount(database), 0);
        // An empty optional means that the keychain no longer has the entry, as opposed to holding
        // an empty string.
        if (withKeychain)
            QCOMPARE(runTask(KeychainSecureStore().read(SecureTokenStorage::refreshTokenKey)), std::nullopt);
    }
};

KORVANE_TEST(UninstallCleanupStartupTest)

} // namespace korvane::test

#include "uninstall_cleanup_startup_test.moc"
