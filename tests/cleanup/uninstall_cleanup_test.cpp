#include "cleanup_fixture.h"
#include "core/storage/secure_token_storage.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_process_runner.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "platform_adapter/registry_stand_in_runner.h"
#include "services/cleanup/desktop_uninstall_cleanup_service.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace korvane::test {

namespace {

// A machine as the application left it: a profile with sync folders, the Explorer
// entries in the registry stand-in, the status file, a session in the secure store and
// a seeded local database.
struct MachineFixture {
    // Must stay the first member: profile and registry are initialised from its temporary folder,
    // and members are built in declaration order. Being destroyed last, it also outlives the purge
    // service, which is built on its store.
    DatabaseFixture data;
    QString profile = data.folder.filePath(QStringLiteral("home"));
    FakeEnvironment environment;
    // Shared by the token storage, the cleanup service and the test, so a test sees directly what
    // the service wiped.
    std::shared_ptr<InMemorySecureStore> secrets = std::make_shared<InMemorySecureStore>();
    SecureTokenStorage tokens { secrets };
    RegistryStandInRunner registry { std::make_shared<FakeProcessRunner>(),
        data.folder.filePath(QStringLiteral("config/current_user_registry.json")) };
    ListedSyncFolders folders;
    RecordingEngine engine;
    ScriptedConfirmation confirmation;
    std::unique_ptr<LocalDataPurgeService> purge;
    // One entry for each sign-out asked of the server. An empty optional means the call came
    // without a refresh token, which differs from no call at all.
    QList<std::optional<QString>> signOuts;
    bool serviceAcceptsSignOut = true;

    MachineFixture()
    {
        // Both variables point into the temporary folder, so the profile and the status file under
        // local/Korvane are found there and not on the real machine.
        environment.set(QStringLiteral("USERPROFILE"), profile);
        environment.set(QStringLiteral("LOCALAPPDATA"), data.folder.filePath(QStringLiteral("local")));
        folders.defaultFolder = profile + QStringLiteral("/Korvane");
        purge = std::make_unique<LocalDataPurgeService>(*data.store, data.preferences, data.paths, &engine);
    }

    QString statusFile() const { return data.folder.filePath(QStringLiteral("local/Korvane/shell_status.json")); }

    void arrange()
    {
        // Seeds only finished work: one "done" journal entry and one "done" upload. There is
        // nothing unsynced to ask about until a test adds an edit or an upload.
        data.seed(0, 0);
        WindowsShellNamespaceService shellNamespace(registry);
        WindowsContextMenuService contextMenu(registry);
        QVERIFY(runTask(shellNamespace.registerEntry(folders.defaultFolder, std::nullopt)));
        QVERIFY(runTask(contextMenu.registerVerbs("/opt/korvane/korvane_app", folders.defaultFolder, std::nullopt)));
        QVERIFY(writeFile(statusFile(), R"({"version":1,"statuses":{}})"));
        runTask(
            tokens.save(QStringLiteral("at-1"), QDateTime::currentDateTimeUtc().addSecs(600), QStringLiteral("rt-1")));
        // A secret that is not part of the session. It lets a test tell a wipe of the whole store
        // from a mere clearing of the tokens.
        secrets->setValue(QStringLiteral("korvane.e2ee.priv.abc"), QStringLiteral("private-key"));
    }

    bool registryHolds(const QString& key) const { return registry.registry().run({ "query", key }).succeeded(); }

    std::unique_ptr<DesktopUninstallCleanupService> service(bool withFolders = true, ProcessRunner* runner = nullptr)
    {
        // The lambda only forwards to a member coroutine. Were it a coroutine itself, its captured
        // this would live in the lambda object and could be gone when the coroutine resumes.
        ServerSignOut signOut = [this](std::optional<QString> refreshToken) { return recordSignOut(refreshToken); };
        return std::make_unique<DesktopUninstallCleanupService>(UninstallCleanupDependencies {
            .purge = *purge,
            .folders = withFolders ? &folders : nullptr,
            .engine = &engine,
            .signOut = std::move(signOut),
            .secureStore = secrets,
            .tokens = tokens,
            .processRunner = runner ? *runner : registry,
            .environment = environment,
            .paths = data.paths,
        });
    }

    QCoro::Task<bool> recordSignOut(std::optional<QString> refreshToken)
    {
        signOuts.append(refreshToken);
        co_return serviceAcceptsSignOut;
    }
};

} // namespace

class UninstallCleanupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLineFlagsAnywhere()
    {
        // The flags count in any position but must match exactly: the form with "=1" does not
        // start a cleanup.
        QVERIFY(DesktopUninstallCleanupService::isUninstallInvocation({ "--keep-files", "--uninstall-cleanup" }));
        QVERIFY(!DesktopUninstallCleanupService::isUninstallInvocation({ "--uninstall-cleanup=1" }));
        QVERIFY(DesktopUninstallCleanupService::keepsFiles({ "--uninstall-cleanup", "--keep-files" }));
        QVERIFY(!DesktopUninstallCleanupService::keepsFiles({ "--uninstall-cleanup" }));
    }

    // Everything goes but what must not: folders the safety test refuses, links and what
    // they point at, the mirror journal.
    void fullUninstallRemovesWhatTheApplicationPutThere()
    {
        MachineFixture m;
        m.arrange();
        const QString& home = m.profile;
        // Lies beside the profile, not in it. It is the target of the links below, so a deletion
        // that followed one would destroy precious.txt.
        const QString outside = m.data.folder.filePath(QStringLiteral("outside"));
        QVERIFY(writeFile(outside + "/precious.txt"));
        QVERIFY(writeFile(home + "/Korvane/notes/a.txt"));
        QVERIFY(QFile::link(outside, home + "/Korvane/notes/link-out"));
        QVERIFY(QFile::link(outside + "/precious.txt", home + "/Korvane/file-link"));
        QVERIFY(writeFile(home + "/Work/Sync/b.txt"));
        // Here the sync folder itself is a link, unlike the two links above that lie inside one.
        QVERIFY(QFile::link(outside, home + "/LinkedSync"));
        QVERIFY(QDir().mkpath(home + "/Data"));
        // Makes Data the documents folder, so its refusal cannot come from a familiar name.
        m.data.paths.setDocumentsDir(home + "/Data");
        // Two folders to delete, then the profile itself, a link, the documents folder and a
        // folder that was never created.
        m.folders.stored
            = { home + "/Korvane", home + "/Work/Sync", home, home + "/LinkedSync", home + "/Data", home + "/Gone" };
        QVERIFY(writeFile(home + "/Korvane - Acme/c.txt"));
        // Korvane and the profile are listed a second time to show that each folder is handled and
        // reported once.
        m.folders.allDriveFolders = { home + "/Korvane", home + "/Korvane - Acme", home };
        m.data.addUnpushedEdit(QStringLiteral("x"), QStringLiteral("move"));

        const UninstallCleanupResult result
            = runTask(m.service()->run(UninstallCleanupScope::fullUninstall, false, m.confirmation));

        QCOMPARE(m.confirmation.asked, QList<UnsyncedLocalWork> { (UnsyncedLocalWork { 1, 0 }) });
        QVERIFY(result.shellUnregistered);
        QVERIFY(!m.registryHolds(WindowsShellNamespaceService::classKey));
        QVERIFY(!m.registryHolds(WindowsContextMenuService::applicationKey));
        QVERIFY(!m.registryHolds("HKCU\\Software\\Classes\\Directory\\shell\\Korvane"));
        QVERIFY(!QFileInfo::exists(m.statusFile()));

        QVERIFY(result.syncFoldersKnown);
        // Stored paths come first, in their order, then the drive folders not yet seen. Gone
        // counts as deleted although it never existed, since the wanted state is reached.
        QCOMPARE(result.deleted,
            (QStringList { home + "/Korvane", home + "/Work/Sync", home + "/Gone", home + "/Korvane - Acme" }));
        QCOMPARE(result.skipped, (QStringList { home, home + "/LinkedSync", home + "/Data" }));
        QVERIFY(result.failed.isEmpty());
        // Stop comes ahead of anything the purge asks of the same engine.
        QCOMPARE(m.engine.calls.first(), QStringLiteral("stop"));
        QVERIFY(!QFileInfo::exists(home + "/Korvane"));
        QVERIFY(!QFileInfo::exists(home + "/Work/Sync"));
        QVERIFY(!QFileInfo::exists(home + "/Korvane - Acme"));
        // Only the sync folder goes; the parent that held it stays, even when left empty.
        QVERIFY(QFileInfo::exists(home + "/Work"));
        QVERIFY(QFileInfo::exists(outside + "/precious.txt"));
        QVERIFY(QFileInfo(home + "/LinkedSync").isSymLink());

        QVERIFY(result.databasePurged);
        // 3 items, 2 journal entries (the seeded "done" one and the added move), 1 finished upload
        // and one row in each of nine other tables: 15.
        QCOMPARE(result.purgedRows, 3 + 2 + 1 + 9);
        QCOMPARE(result.discardedWork, (UnsyncedLocalWork { 1, 0 }));
        QCOMPARE(m.data.rowsIn("local_mirror_journal"), 1);
        QVERIFY(result.storedPathsForgotten);
        QCOMPARE(m.folders.calls, QStringList { "clearAll" });
        QVERIFY(result.downloadCacheDeleted);
        QVERIFY(!QFileInfo::exists(QFileInfo(m.data.cacheFile()).absolutePath()));

        // The store is empty at the end, yet the server received rt-1: the token has to be read
        // before the secrets are wiped.
        QCOMPARE(m.signOuts, QList<std::optional<QString>> { QStringLiteral("rt-1") });
        QVERIFY(result.signedOutOnServer);
        QVERIFY(result.secretsWiped);
        QVERIFY(m.secrets->keys().isEmpty());
        QCOMPARE(runTask(m.tokens.readAccessToken()), std::nullopt);

        // A second run finds nothing left: the default folder, gone, counts as deleted.
        const UninstallCleanupResult again
            = runTask(m.service()->run(UninstallCleanupScope::fullUninstall, false, m.confirmation));
        QVERIFY(again.shellUnregistered);
        // The stored paths are forgotten by now, so Work/Sync and Gone no longer appear. The
        // default folder and the drive folders are still listed.
        QCOMPARE(again.deleted, (QStringList { home + "/Korvane", home + "/Korvane - Acme" }));
        QVERIFY(again.databasePurged);
        QCOMPARE(again.purgedRows, 0);
        // With no session left the sign-out is still called, but without a token.
        QCOMPARE(m.signOuts.last(), std::nullopt);
    }

    // Unlinking the device: the bound account's folder only, the other accounts' stored
    // paths and the secrets stay (the sign-out that follows clears the session).
    void deviceUnlinkingKeepsOtherAccountsAndSecrets()
    {
        MachineFixture m;
        m.arrange();
        m.folders.current = m.profile + "/Korvane-u1";
        m.folders.stored = { m.folders.current, m.profile + "/Korvane-u2" };
        m.folders.accountDriveFolders = { m.folders.current, m.profile + "/Korvane-u1 - Acme" };
        // Holds the other account's folder too. Using this list instead of accountDriveFolders
        // would delete Korvane-u2.
        m.folders.allDriveFolders = { m.folders.current, m.profile + "/Korvane-u1 - Acme", m.profile + "/Korvane-u2" };
        QVERIFY(writeFile(m.folders.current + "/a.txt"));
        QVERIFY(writeFile(m.profile + "/Korvane-u1 - Acme/c.txt"));
        QVERIFY(writeFile(m.profile + "/Korvane-u2/b.txt"));

        const UninstallCleanupResult result
            = runTask(m.service()->run(UninstallCleanupScope::activeAccount, false, m.confirmation));

        QCOMPARE(result.deleted, (QStringList { m.folders.current, m.profile + "/Korvane-u1 - Acme" }));
        QVERIFY(QFileInfo::exists(m.profile + "/Korvane-u2/b.txt"));
        QCOMPARE(m.folders.calls, QStringList { "clearActive" });
        QCOMPARE(m.folders.stored, QStringList { m.profile + "/Korvane-u2" });
        QVERIFY(result.databasePurged);
        // In this scope the server is not contacted, and the refresh token checked below is still
        // in the store.
        QVERIFY(m.signOuts.isEmpty());
        QVERIFY(!result.signedOutOnServer);
        QVERIFY(!result.secretsWiped);
        QCOMPARE(m.secrets->value(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-1"));
    }

    // Kept files, a registry that refuses, a service that does not answer, a store that
    // cannot be emptied and no sync folder service: each step says what really happened.
    void failedStepsAreReportedAsFailed()
    {
        MachineFixture m;
        m.arrange();
        QVERIFY(writeFile(m.folders.defaultFolder + "/a.txt"));
        // Every command ends with a non-zero exit code, so no registry entry can be removed.
        FakeProcessRunner refusingRegistry;
        refusingRegistry.setDefaultResult(ProcessResult::exited(5));
        m.serviceAcceptsSignOut = false;
        m.secrets->setFailDeletes(true);
        // The six session keys, then the whole store.
        for (int i = 0; i < 6; ++i)
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression("\\[SECSTORE\\] delete FAILED key=korvane\\.auth\\."));
        // Each ignoreMessage call swallows one matching warning, and Qt Test fails the test if
        // that warning never comes. The seven calls therefore also check that each deletion was
        // tried.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[SECSTORE\\] deleteAll FAILED"));

        // The second argument of run keeps the files; the null folder service comes from the
        // fixture's first argument.
        const UninstallCleanupResult result = runTask(
            m.service(false, &refusingRegistry)->run(UninstallCleanupScope::fullUninstall, true, m.confirmation));

        QVERIFY(!result.shellUnregistered);
        QVERIFY(!QFileInfo::exists(m.statusFile())); // the file step still ran
        QVERIFY(!result.syncFoldersKnown);
        QVERIFY(result.deleted.isEmpty() && result.skipped.isEmpty() && result.failed.isEmpty());
        QVERIFY(QFileInfo::exists(m.folders.defaultFolder + "/a.txt"));
        // Looks for "stop" alone, because the purge may still pause and resume this engine.
        QVERIFY(!m.engine.calls.contains("stop"));
        QVERIFY(!result.storedPathsForgotten);
        // The refusals around it do not hold back the purge, which reports its own success.
        QVERIFY(result.databasePurged);
        QCOMPARE(m.signOuts.size(), 1);
        QVERIFY(!result.signedOutOnServer);
        QVERIFY(!result.secretsWiped);
    }

    void keptUnsyncedWorkStopsTheCleanupBeforeItsFirstStep()
    {
        MachineFixture m;
        m.arrange();
        // The only unsynced work on this machine, hence the question with 0 edits and 1 upload.
        m.data.addQueuedUpload(QStringLiteral("u9"));
        QVERIFY(writeFile(m.folders.defaultFolder + "/a.txt"));
        m.confirmation.answer = false;

        const UninstallCleanupResult result
            = runTask(m.service()->run(UninstallCleanupScope::fullUninstall, false, m.confirmation));

        QCOMPARE(m.confirmation.asked, QList<UnsyncedLocalWork> { (UnsyncedLocalWork { 0, 1 }) });
        // Comparing the whole result with a default one catches any step that reports work after
        // the refusal. The folders count as known because the folder service was there, not
        // because anything was deleted.
        UninstallCleanupResult declined;
        declined.declined = true;
        declined.syncFoldersKnown = true;
        QCOMPARE(result, declined);
        QVERIFY(QFileInfo::exists(m.folders.defaultFolder + "/a.txt"));
        QVERIFY(QFileInfo::exists(m.statusFile()));
        QVERIFY(m.registryHolds(WindowsContextMenuService::applicationKey));
        // The seeded "done" upload and u9, both untouched.
        QCOMPARE(m.data.rowsIn("upload_queue"), 2);
        QCOMPARE(m.secrets->value(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-1"));
        QVERIFY(m.signOuts.isEmpty());
    }
};

KORVANE_TEST(UninstallCleanupTest)

} // namespace korvane::test

#include "uninstall_cleanup_test.moc"
