#include "platform_adapter/fake_process_runner.h"
#include "platform_adapter/registry_stand_in_runner.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace korvane::test {

namespace {

// The namespace service has to write exactly this CLSID, since the expected keys and value names
// below are built from it.
const QString kExplorerClsid = QStringLiteral("{3F1C8A52-9B7E-4D06-8E21-5A4C7B9D0F13}");
// Has to stay below kExplorerClsid: namespace-scope objects of one file are initialised in order
// of definition, and this one copies the other's text.
const QString kExplorerClassKey = QStringLiteral("HKCU\\Software\\Classes\\CLSID\\") + kExplorerClsid;
// Ends in a backslash, so callers append a subkey path without adding a separator.
const QString kExplorerKeyRoot = QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\");

ProcessCall regAdd(const QString& key, const QString& name, const QString& type, const QString& data)
{
    QStringList arguments { "add", key };
    arguments << (name.isEmpty() ? QStringList { "/ve" } : QStringList { "/v", name });
    arguments << "/t" << type << "/d" << data << "/f";
    return { "reg.exe", arguments, false };
}

// Deletes the key with its values and subkeys; /f suppresses the confirmation prompt.
ProcessCall regDeleteKey(const QString& key)
{
    return { "reg.exe", { "delete", key, "/f" }, false };
}

// The context-menu calls as the menu's layout wants them, written out independently.
QList<ProcessCall> expectedContextMenuUnregistration()
{
    // Two bases, files ("*") and folders ("Directory"), times three key names give six deletions.
    // The settings key comes last and makes seven, the 7 that aFailedWriteDoesNotStopTheOthers
    // counts on.
    QList<ProcessCall> calls;
    for (const QString base : { "*", "Directory" }) {
        for (const QString name : { "Korvane", "KorvaneShare", "KorvaneCopyLink" })
            calls << regDeleteKey("HKCU\\Software\\Classes\\" + base + "\\shell\\" + name);
    }
    calls << regDeleteKey("HKCU\\Software\\Korvane");
    return calls;
}

// Expects normalised input: exe and folder with backslashes, and folder without a trailing one,
// because the backslash is appended here. With 11 verbs the result is 7 deletions, 2 settings and
// 2 × (4 + 11 × 3) = 74 menu values, so 83 calls.
QList<ProcessCall> expectedContextMenuRegistration(const QString& exe, const QString& folder, const QString& icon)
{
    // Subkey and label of each verb. The two-digit, zero-padded prefix makes sorting by name give
    // the listed order, with 02 ahead of 10. The text after the prefix also becomes the
    // command-line flag, so renaming a subkey changes the flag the application receives.
    const QList<QPair<QString, QString>> verbs {
        { "02_share", "Partager…" },
        { "04_show-shares", "Afficher les partages existants" },
        { "06_copy-link", "Copier le lien public" },
        { "08_password-link", "Créer un lien protégé par mot de passe" },
        { "10_expiry-link", "Créer un lien avec expiration" },
        { "12_open-in-app", "Ouvrir dans l'application" },
        { "14_open-in-browser", "Ouvrir dans le navigateur" },
        { "16_show-details", "Afficher les détails" },
        { "18_show-activity", "Afficher les activités" },
        { "20_sync-now", "Synchroniser maintenant" },
        { "22_remove-shares", "Supprimer les partages" },
    };
    // Registration starts with the complete removal, so subkeys left by another set of verbs
    // cannot survive next to the new ones.
    QList<ProcessCall> calls = expectedContextMenuUnregistration();
    calls << regAdd("HKCU\\Software\\Korvane", "ExePath", "REG_SZ", exe)
          << regAdd("HKCU\\Software\\Korvane", "SyncFolder", "REG_SZ", folder + "\\");
    for (const QString base : { "*", "Directory" }) {
        const QString entry = "HKCU\\Software\\Classes\\" + base + "\\shell\\Korvane";
        // AppliesTo is a prefix condition on the item's path. The backslash after the folder
        // limits it to what lies inside: with C:\Sync, the path C:\Sync\a.txt matches and
        // C:\Sync2\a.txt does not.
        calls << regAdd(entry, "MUIVerb", "REG_SZ", "Korvane") << regAdd(entry, "Icon", "REG_SZ", icon)
              << regAdd(entry, "AppliesTo", "REG_SZ", "System.ItemPathDisplay:~< \"" + folder + "\\\"")
              << regAdd(entry, "SubCommands", "REG_SZ", "");
        for (const auto& [subkey, label] : verbs) {
            const QString verb = entry + "\\shell\\" + subkey;
            // mid(3) drops the two digits and the underscore: "06_copy-link" becomes
            // "--copy-link".
            const QString flag = "--" + subkey.mid(3);
            // Three values per verb. The command is the default value of the "command" subkey, for
            // example "C:\K\k.exe" --share "%1". The quotes keep a program path or item path with
            // spaces together as one argument.
            calls << regAdd(verb, "MUIVerb", "REG_SZ", label) << regAdd(verb, "Icon", "REG_SZ", icon)
                  << regAdd(verb + "\\command", "", "REG_SZ", "\"" + exe + "\" " + flag + " \"%1\"");
        }
    }
    return calls;
}

// Takes the folder as it should be written, already normalised, and the registry type for
// TargetFolderPath, which depends on whether the path contains percent signs. Without an icon the
// list has 13 calls.
QList<ProcessCall> expectedNamespaceRegistration(
    const QString& folder, const QString& targetType, const std::optional<QString>& icon)
{
    const QString c = kExplorerClassKey;
    QList<ProcessCall> calls {
        regAdd(c, "", "REG_SZ", "Korvane"),
        regAdd(c, "System.IsPinnedToNamespaceTree", "REG_DWORD", "0x1"),
        regAdd(c, "SortOrderIndex", "REG_DWORD", "0x42"),
        regAdd(c + "\\InProcServer32", "", "REG_EXPAND_SZ", "%systemroot%\\system32\\shell32.dll"),
        regAdd(c + "\\InProcServer32", "ThreadingModel", "REG_SZ", "Both"),
        regAdd(c + "\\Instance", "CLSID", "REG_SZ", "{0E5AAE11-A475-4c5b-AB00-C66DE400274E}"),
        regAdd(c + "\\Instance\\InitPropertyBag", "Attributes", "REG_DWORD", "0x11"),
        regAdd(c + "\\Instance\\InitPropertyBag", "TargetFolderPath", targetType, folder),
        regAdd(c + "\\ShellFolder", "FolderValueFlags", "REG_DWORD", "0x28"),
        regAdd(c + "\\ShellFolder", "Attributes", "REG_DWORD", "0xf080004d"),
        regAdd(kExplorerKeyRoot + "Desktop\\NameSpace\\" + kExplorerClsid, "", "REG_SZ", "Korvane"),
        regAdd(kExplorerKeyRoot + "HideDesktopIcons\\NewStartPanel", kExplorerClsid, "REG_DWORD", "0x1"),
        regAdd(kExplorerKeyRoot + "HideDesktopIcons\\ClassicStartMenu", kExplorerClsid, "REG_DWORD", "0x1"),
    };
    // The icon is the last write and is left out altogether when there is none; no empty
    // DefaultIcon value is expected.
    if (icon)
        calls << regAdd(c + "\\DefaultIcon", "", "REG_SZ", *icon);
    return calls;
}

// The class key and the Desktop\NameSpace key belong to this entry and go whole. The two
// HideDesktopIcons keys also hold values for other CLSIDs, so there the deletion names one value
// with /v; deleting those keys would reset the other icons too.
QList<ProcessCall> expectedNamespaceUnregistration()
{
    return {
        regDeleteKey(kExplorerClassKey),
        regDeleteKey(kExplorerKeyRoot + "Desktop\\NameSpace\\" + kExplorerClsid),
        { "reg.exe", { "delete", kExplorerKeyRoot + "HideDesktopIcons\\NewStartPanel", "/v", kExplorerClsid, "/f" } },
        { "reg.exe",
            { "delete", kExplorerKeyRoot + "HideDesktopIcons\\ClassicStartMenu", "/v", kExplorerClsid, "/f" } },
    };
}

// The lines of a query for one value: "    NAME    TYPE    DATA" as type and data.
std::optional<QPair<QString, QString>> queryValue(ProcessRunner& runner, const QString& key, const QString& name)
{
    // Same choice as in regAdd: /ve asks for the default value, /v for a named one.
    const QStringList arguments
        = name.isEmpty() ? QStringList { "query", key, "/ve" } : QStringList { "query", key, "/v", name };
    // A missing key or value makes the query fail, which ends in nullopt, just like output without
    // a matching line.
    const ProcessResult result = runTask(runner.run("reg.exe", arguments));
    if (!result.succeeded())
        return std::nullopt;
    // The default value has no name of its own; the output shows "(Default)" in that column.
    const QString shownName = name.isEmpty() ? QStringLiteral("(Default)") : name;
    for (const QString& line : QString::fromUtf8(result.standardOutput).split('\n')) {
        // The line starts with the four-space separator, so a value line splits into an empty
        // part, name, type and data: "    ExePath    REG_SZ    C:\k.exe" gives four parts. The
        // line naming the key has no such separator and is skipped. Single spaces, as in "Program
        // Files", stay within the data.
        const QStringList parts = line.split(QStringLiteral("    "));
        if (parts.size() == 4 && parts.at(1) == shownName)
            return QPair<QString, QString> { parts.at(2), parts.at(3) };
    }
    return std::nullopt;
}

// Shorthand for the type and data pair that queryValue returns for a plain string.
QPair<QString, QString> sz(const QString& data)
{
    return { "REG_SZ", data };
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// _data, once per row. The tests build their own runner and services, so they do not depend on
// each other's order.
class RegistryServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contextMenuRegistrationRunsTheExactCalls_data()
    {
        // The first three columns go into the service, the written ones are what must reach the
        // registry after normalisation.
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("writtenExe");
        QTest::addColumn<QString>("writtenFolder");
        QTest::addColumn<QString>("writtenIcon");
        QTest::newRow("with icon") << "C:\\Program Files\\Korvane\\korvane.exe"
                                   << "C:\\Users\\alice\\Korvane"
                                   << "C:\\Program Files\\Korvane\\data\\app_icon.ico"
                                   << "C:\\Program Files\\Korvane\\korvane.exe"
                                   << "C:\\Users\\alice\\Korvane"
                                   << "C:\\Program Files\\Korvane\\data\\app_icon.ico";
        // "docs/.." cancels out, "." disappears and slashes become backslashes. With no icon
        // given, the menu uses the executable itself as icon source, so writtenIcon repeats the
        // program path.
        QTest::newRow("slashes, dots, no icon") << "C:/Program Files/Korvane/./korvane.exe"
                                                << "C:/Users/alice/docs/../Korvane/"
                                                << ""
                                                << "C:\\Program Files\\Korvane\\korvane.exe"
                                                << "C:\\Users\\alice\\Korvane"
                                                << "C:\\Program Files\\Korvane\\korvane.exe";
        QTest::newRow("folder ending in a backslash") << "C:\\K\\k.exe"
                                                      << "D:\\Sync\\"
                                                      << ""
                                                      << "C:\\K\\k.exe"
                                                      << "D:\\Sync"
                                                      << "C:\\K\\k.exe";
    }

    void contextMenuRegistrationRunsTheExactCalls()
    {
        QFETCH(QString, exe);
        QFETCH(QString, folder);
        QFETCH(QString, icon);
        QFETCH(QString, writtenExe);
        QFETCH(QString, writtenFolder);
        QFETCH(QString, writtenIcon);
        FakeProcessRunner runner;
        // Nothing registered before: the deletions answer 1.
        runner.setScript(
            [](const ProcessCall& call) { return ProcessResult::exited(call.arguments.first() == "add" ? 0 : 1); });
        WindowsContextMenuService service(runner);
        // An empty cell stands for "no icon", so the service gets nullopt and not an empty path.
        const std::optional<QString> iconPath = icon.isEmpty() ? std::nullopt : std::optional<QString>(icon);
        // Registration must succeed although its seven leading deletions answer 1; an absent key
        // is no failure.
        QVERIFY(runTask(service.registerVerbs(exe, folder, iconPath)));
        QCOMPARE(runner.calls(), expectedContextMenuRegistration(writtenExe, writtenFolder, writtenIcon));
    }

    void contextMenuUnregistrationRunsTheExactCalls()
    {
        FakeProcessRunner runner;
        runner.setDefaultResult(ProcessResult::exited(1)); // nothing was registered
        WindowsContextMenuService service(runner);
        QVERIFY(runTask(service.unregister()));
        QCOMPARE(runner.calls(), expectedContextMenuUnregistration());
    }

    void namespaceRegistrationRunsTheExactCalls_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("writtenFolder");
        QTest::addColumn<QString>("targetType");
        QTest::newRow("with icon") << "C:\\Users\\alice\\Korvane"
                                   << "C:\\K\\data\\app_icon.ico"
                                   << "C:\\Users\\alice\\Korvane"
                                   << "REG_EXPAND_SZ";
        // "." and "x/.." vanish and the trailing slash goes, leaving the same folder as in the
        // first row.
        QTest::newRow("slashes and dots, no icon") << "C:/Users/alice/./x/../Korvane/"
                                                   << ""
                                                   << "C:\\Users\\alice\\Korvane"
                                                   << "REG_EXPAND_SZ";
        // Written as REG_EXPAND_SZ, "%USERNAME%" would become the user's name when read.
        QTest::newRow("percent signs stay text") << "C:\\Users\\alice\\%USERNAME% files"
                                                 << ""
                                                 << "C:\\Users\\alice\\%USERNAME% files"
                                                 << "REG_SZ";
    }

    void namespaceRegistrationRunsTheExactCalls()
    {
        QFETCH(QString, folder);
        QFETCH(QString, icon);
        QFETCH(QString, writtenFolder);
        QFETCH(QString, targetType);
        FakeProcessRunner runner;
        // No script is set, so the fake's default result answers the calls and has to count as
        // success here.
        WindowsShellNamespaceService service(runner);
        const std::optional<QString> iconPath = icon.isEmpty() ? std::nullopt : std::optional<QString>(icon);
        QVERIFY(runTask(service.registerEntry(folder, iconPath)));
        // Unlike the menu, the entry is written without deletions first: the expected list starts
        // with an add, and existing values are overwritten through /f.
        QCOMPARE(runner.calls(), expectedNamespaceRegistration(writtenFolder, targetType, iconPath));
    }

    void unregistrationResults_data()
    {
        // Exit codes for deleting whole keys and for deleting single values; a negative code means
        // the process never starts. The last column is what the namespace service should report.
        QTest::addColumn<int>("keyExit");
        QTest::addColumn<int>("valueExit");
        QTest::addColumn<bool>("removed");
        QTest::newRow("removed") << 0 << 0 << true;
        QTest::newRow("nothing was there") << 1 << 1 << true;
        QTest::newRow("key deletion refused") << 5 << 0 << false;
        // Success depends on the two key deletions alone. A HideDesktopIcons value that stays
        // behind does not turn the result into a failure.
        QTest::newRow("value deletions do not count") << 0 << 5 << true;
        QTest::newRow("reg.exe does not start") << -1 << -1 << false;
    }

    void unregistrationResults()
    {
        QFETCH(int, keyExit);
        QFETCH(int, valueExit);
        QFETCH(bool, removed);
        FakeProcessRunner runner;
        runner.setScript([keyExit, valueExit](const ProcessCall& call) {
            // Deletions of a single value carry /v and those of whole keys do not, which is enough
            // to tell the two kinds apart.
            const int code = call.arguments.contains("/v") ? valueExit : keyExit;
            return code < 0 ? ProcessResult::failedToStart() : ProcessResult::exited(code);
        });
        WindowsShellNamespaceService shellNamespace(runner);
        QCOMPARE(runTask(shellNamespace.unregister()), removed);
        // The complete list is expected in the failing rows too, so a refused first deletion must
        // not keep the service from trying the rest.
        QCOMPARE(runner.calls(), expectedNamespaceUnregistration());
        // The runner is shared by both services; without clearing, the namespace calls would
        // precede the menu calls in the next comparison.
        runner.clearCalls();
        WindowsContextMenuService contextMenu(runner);
        // The menu service deletes whole keys only, so valueExit plays no part: 0 and 1 give true,
        // 5 and a failed start give false.
        QCOMPARE(runTask(contextMenu.unregister()), keyExit == 0 || keyExit == 1);
        QCOMPARE(runner.calls(), expectedContextMenuUnregistration());
    }

    void aFailedWriteDoesNotStopTheOthers()
    {
        FakeProcessRunner runner;
        // SortOrderIndex is the third of 13 writes, so ten more must follow the refusal while the
        // overall result still turns false.
        runner.setScript([](const ProcessCall& call) {
            return ProcessResult::exited(call.arguments.contains("SortOrderIndex") ? 5 : 0);
        });
        WindowsShellNamespaceService shellNamespace(runner);
        QVERIFY(!runTask(shellNamespace.registerEntry("C:\\Sync", std::nullopt)));
        QCOMPARE(runner.calls(), expectedNamespaceRegistration("C:\\Sync", "REG_EXPAND_SZ", std::nullopt));

        runner.clearCalls();
        runner.setScript([](const ProcessCall& call) {
            // AppliesTo is written once per base, so two of the calls fail to start, one in the
            // middle of each base's values.
            return call.arguments.contains("AppliesTo") ? ProcessResult::failedToStart() : ProcessResult::exited(0);
        });
        WindowsContextMenuService contextMenu(runner);
        QVERIFY(!runTask(contextMenu.registerVerbs("C:\\k.exe", "C:\\Sync", std::nullopt)));
        // 7 deletions, then 2 settings and 37 values for each of the two bases; no call is dropped
        // after a failure.
        QCOMPARE(runner.calls().size(), 7 + 76);
    }

    void unusablePathsWriteNothing_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("icon");
        QTest::newRow("empty folder") << "C:\\k.exe"
                                      << ""
                                      << "";
        QTest::newRow("relative folder") << "C:\\k.exe"
                                         << "Korvane"
                                         << "";
        // "C:Korvane" has a drive but no root, so Windows resolves it against the current
        // directory of that drive.
        QTest::newRow("drive-relative folder") << "C:\\k.exe"
                                               << "C:Korvane"
                                               << "";
        // A quote would end the quoted path early and let the rest become arguments or a
        // broader condition.
        QTest::newRow("quote in folder") << "C:\\k.exe"
                                         << "C:\\a\" OR \"C:"
                                         << "";
        QTest::newRow("quote in executable") << "C:\\k\" --uninstall-cleanup \".exe"
                                             << "C:\\Sync"
                                             << "";
        // Program and folder are valid here, which leaves the icon as the reason for the
        // rejection.
        QTest::newRow("line break in icon") << "C:\\k.exe"
                                            << "C:\\Sync"
                                            << "C:\\i.ico\n";
    }

    void unusablePathsWriteNothing()
    {
        QFETCH(QString, exe);
        QFETCH(QString, folder);
        QFETCH(QString, icon);
        FakeProcessRunner runner;
        const std::optional<QString> iconPath = icon.isEmpty() ? std::nullopt : std::optional<QString>(icon);
        WindowsContextMenuService contextMenu(runner);
        QVERIFY(!runTask(contextMenu.registerVerbs(exe, folder, iconPath)));
        // registerEntry takes no executable, so the row with the quote in exe gives it nothing to
        // reject and is left out. The quoted folder row has a plain exe and still gets here.
        if (!exe.contains('"')) {
            WindowsShellNamespaceService shellNamespace(runner);
            QVERIFY(!runTask(shellNamespace.registerEntry(folder, iconPath)));
        }
        // This covers deletions as well: the paths have to be checked before the clean-up that
        // begins a menu registration, so a bad path leaves an existing menu untouched.
        QVERIFY(runner.calls().isEmpty());
    }

    // Through the registry stand-in, as the application runs here.
    void registrationReadsBackAndUninstallsCleanly()
    {
        QTemporaryDir dir;
        // Kept in a variable so that the end of the test can check that no call reached this
        // runner.
        auto others = std::make_shared<FakeProcessRunner>();
        RegistryStandInRunner runner(others, dir.filePath("registry.json"));
        WindowsContextMenuService contextMenu(runner);
        WindowsShellNamespaceService shellNamespace(runner);
        const QString exe = "C:\\Program Files\\Korvane\\korvane.exe";
        // Percent signs and a trailing backslash in one path, to follow both special cases through
        // storage.
        const QString folder = "C:\\Users\\alice\\%USERNAME%\\Korvane\\";

        // A key of an earlier menu layout goes with the first registration.
        const QString oldKey = "HKCU\\Software\\Classes\\*\\shell\\KorvaneShare";
        QVERIFY(runTask(runner.run("reg.exe", { "add", oldKey, "/ve", "/d", "old", "/f" })).succeeded());
        QVERIFY(!runTask(shellNamespace.isRegistered()));

        QVERIFY(runTask(shellNamespace.registerEntry(folder, std::nullopt)));
        QVERIFY(runTask(contextMenu.registerVerbs(exe, folder, std::nullopt)));
        // The repeat must succeed and leave the same state as a single registration; the verb
        // count further down checks that.
        QVERIFY(runTask(contextMenu.registerVerbs(exe, folder, std::nullopt)));
        QVERIFY(runTask(shellNamespace.isRegistered()));

        const QString written = "C:\\Users\\alice\\%USERNAME%\\Korvane";
        // The given backslash was stripped and one added again, so the stored text ends in exactly
        // one.
        QCOMPARE(queryValue(runner, "HKCU\\Software\\Korvane", "SyncFolder"), sz(written + "\\"));
        QCOMPARE(queryValue(runner, "HKCU\\Software\\Korvane", "ExePath"), sz(exe));
        const QString entry = "HKCU\\Software\\Classes\\Directory\\shell\\Korvane";
        QCOMPARE(queryValue(runner, entry, "AppliesTo"), sz("System.ItemPathDisplay:~< \"" + written + "\\\""));
        QCOMPARE(
            queryValue(runner, entry + "\\shell\\20_sync-now\\command", ""), sz("\"" + exe + "\" --sync-now \"%1\""));
        // The percent signs make the service pick REG_SZ, so %USERNAME% stays a literal part of
        // the path.
        QCOMPARE(
            queryValue(runner, kExplorerClassKey + "\\Instance\\InitPropertyBag", "TargetFolderPath"), sz(written));
        QCOMPARE(queryValue(runner, kExplorerClassKey + "\\ShellFolder", "Attributes"),
            (QPair<QString, QString> { "REG_DWORD", "0xf080004d" }));
        // The old key went with the deletions at the start of registerVerbs.
        QCOMPARE(queryValue(runner, oldKey, ""), std::nullopt);

        // Registering twice leaves one entry per base, with its eleven verbs.
        const ProcessResult verbs = runTask(runner.run("reg.exe", { "query", entry + "\\shell" }));
        // The query prints full hive names and lists direct subkeys, so "command" keys are not
        // counted. The pattern's final backslash keeps the line for the "shell" key itself out of
        // the count.
        QCOMPARE(QString::fromUtf8(verbs.standardOutput)
                     .count("HKEY_CURRENT_USER\\Software\\Classes\\Directory\\shell\\Korvane\\shell\\"),
            11);

        QVERIFY(runTask(contextMenu.unregister()));
        QVERIFY(runTask(shellNamespace.unregister()));
        QVERIFY(!runTask(shellNamespace.isRegistered()));
        const QStringList removedKeys { "HKCU\\Software\\Korvane", "HKCU\\Software\\Classes\\*\\shell\\Korvane",
            "HKCU\\Software\\Classes\\Directory\\shell\\Korvane", kExplorerClassKey };
        for (const QString& key : removedKeys)
            QVERIFY2(!runTask(runner.run("reg.exe", { "query", key })).succeeded(), qPrintable(key));
        // Asks for the value and not the key, because unregistering deletes just the value.
        QCOMPARE(
            queryValue(runner, kExplorerKeyRoot + "HideDesktopIcons\\NewStartPanel", kExplorerClsid), std::nullopt);
        QVERIFY(others->calls().isEmpty());
    }
};

KORVANE_TEST(RegistryServicesTest)

} // namespace korvane::test

#include "registry_services_test.moc"
