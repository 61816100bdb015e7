/*
 * Covers the platform layer: path rules, environment variables, standard folders, process starts
 * and stored preferences. The path rules are plain text operations, so the Windows rules are
 * tested here on a POSIX system, mostly through data tables. Environment and folder tests use a
 * fake environment except where the real process is the subject. The process tests run ordinary
 * command-line tools, and one shared round trip holds both preference stores to the same
 * behaviour.
 */
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/fake_process_runner.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/ini_preferences.h"
#include "platform_adapter/path_rules.h"
#include "platform_adapter/system_environment.h"
#include "platform_adapter/system_process_runner.h"
#include "platform_adapter/xdg_platform_paths.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

class PathRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a path, its normal form, the root that ".." cannot climb past, and whether
    // the path is absolute.
    void windowsNormalize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("absolute");
        // "." disappears, "alice/.." cancels out and the doubled slash at the end is dropped.
        QTest::newRow("forward slashes, dots") << "C:/Users/./alice/../bob//"
                                               << "C:\\Users\\bob"
                                               << "C:\\" << true;
        QTest::newRow("drive root slash") << "C:/"
                                          << "C:\\"
                                          << "C:\\" << true;
        QTest::newRow("drive root doubled") << "C:\\\\"
                                            << "C:\\"
                                            << "C:\\" << true;
        // Both ".." are discarded at the root, giving c:\x. The drive letter keeps its case, since
        // normalizing does not fold it.
        QTest::newRow("dotdot above root") << "c:\\..\\..\\x"
                                           << "c:\\x"
                                           << "c:\\" << true;
        // Without a separator after the colon the path depends on the current folder of drive C,
        // so the root is just "C:" and the path is not absolute.
        QTest::newRow("drive relative") << "C:x\\y"
                                        << "C:x\\y"
                                        << "C:" << false;
        // Starts at a root but names no drive, which on Windows leaves it dependent on the current
        // one.
        QTest::newRow("rooted") << "\\temp\\a"
                                << "\\temp\\a"
                                << "\\" << false;
        // Server and share together form the root, so ".." removes only "dir".
        QTest::newRow("unc") << "//server/share/dir/../f.txt"
                             << "\\\\server\\share\\f.txt"
                             << "\\\\server\\share\\" << true;
        // A bare share gains a trailing separator, as a drive root does, so its normal form equals
        // its root.
        QTest::newRow("unc share only") << "\\\\server\\share"
                                        << "\\\\server\\share\\"
                                        << "\\\\server\\share\\" << true;
        QTest::newRow("long prefix") << "\\\\?\\C:\\a\\.\\b"
                                     << "\\\\?\\C:\\a\\b"
                                     << "\\\\?\\C:\\" << true;
        // "a" cancels with the ".." after it; the next ".." has nothing left to cancel and stays,
        // leaving two in front of "b".
        QTest::newRow("relative keeps leading dotdot") << "..\\a\\..\\..\\b"
                                                       << "..\\..\\b"
                                                       << "" << false;
        // The result is an empty string, not ".".
        QTest::newRow("relative cancels out") << "a\\.."
                                              << ""
                                              << "" << false;
        QTest::newRow("empty") << ""
                               << ""
                               << "" << false;
    }

    void windowsNormalize()
    {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        QFETCH(QString, root);
        QFETCH(bool, absolute);
        const PathRules& rules = PathRules::windows();
        QCOMPARE(rules.normalize(path), normalized);
        QCOMPARE(rules.root(path), root);
        QCOMPARE(rules.isAbsolute(path), absolute);
        QCOMPARE(rules.normalize(normalized), normalized); // idempotent
    }

    // A folder is equal to itself but not inside itself, so "equal" and "inside" are never both
    // true. The relative path is empty when they are equal and absent when the path lies
    // elsewhere.
    void containmentAndComparison_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("relative"); // "-" for none
        QTest::newRow("win case and trailing sep") << true << "c:\\users\\Alice\\"
                                                   << "C:/Users/alice" << true << false << "";
        // The comparison ignores case, yet the relative part keeps the spelling of the path:
        // "A\b.txt".
        QTest::newRow("win inside") << true << "C:\\Sync\\A\\b.txt"
                                    << "c:\\sync" << false << true << "A\\b.txt";
        // A plain prefix test would accept C:\SyncOther as part of C:\Sync; the match has to end
        // at a separator.
        QTest::newRow("win sibling prefix") << true << "C:\\SyncOther\\x"
                                            << "C:\\Sync" << false << false << "-";
        // Must be resolved before comparing: the text begins with the folder, but the path means
        // C:\x.
        QTest::newRow("win escapes by dotdot") << true << "C:\\Sync\\..\\x"
                                               << "C:\\Sync" << false << false << "-";
        // The root already ends in a separator, so adding another before comparing would miss "a".
        QTest::newRow("win under root") << true << "C:\\a"
                                        << "C:\\" << false << true << "a";
        QTest::newRow("posix case counts") << false << "/home/Alice"
                                           << "/home/alice" << false << false << "-";
        QTest::newRow("posix inside") << false << "/home/a/./b/"
                                      << "/home/a" << false << true << "b";
        QTest::newRow("posix sibling prefix") << false << "/home/ab"
                                              << "/home/a" << false << false << "-";
    }

    void containmentAndComparison()
    {
        QFETCH(bool, windows);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, equal);
        QFETCH(bool, inside);
        QFETCH(QString, relative);
        const PathRules& rules = windows ? PathRules::windows() : PathRules::posix();
        QCOMPARE(rules.equals(path, folder), equal);
        QCOMPARE(rules.isInside(path, folder), inside);
        // An absent result becomes "-", which keeps it apart from the empty path of two equal
        // folders.
        const std::optional<QString> actual = rules.relativePath(path, folder);
        QCOMPARE(actual.value_or(QStringLiteral("-")), relative);
    }

    void joinParentAndName()
    {
        const PathRules& win = PathRules::windows();
        QCOMPARE(win.join("C:\\Users\\alice", "Korvane"), QString("C:\\Users\\alice\\Korvane"));
        // A separator at the start of the second part does not restart at the root; only one
        // separator is left between the parts.
        QCOMPARE(win.join("C:\\Users\\alice\\", "\\Korvane"), QString("C:\\Users\\alice\\Korvane"));
        QCOMPARE(win.join("C:\\", "x"), QString("C:\\x"));
        // A second part with its own drive replaces the first entirely.
        QCOMPARE(win.join("C:\\a", "D:\\b"), QString("D:\\b"));
        QCOMPARE(win.join("", "x"), QString("x"));
        QCOMPARE(win.parent("C:\\a\\b\\"), QString("C:\\a"));
        QCOMPARE(win.parent("C:\\a"), QString("C:\\"));
        // A root has no parent, so a loop climbing upwards can stop at the empty result.
        QCOMPARE(win.parent("C:\\"), QString());
        QCOMPARE(win.fileName("C:/a/b.txt"), QString("b.txt"));
        // The root, here server and share, is not among the components.
        QCOMPARE(win.components("\\\\srv\\share\\x\\y"), (QStringList { "x", "y" }));
        QCOMPARE(win.withPreferredSeparators("a/b\\c"), QString("a\\b\\c"));

        const PathRules& posix = PathRules::posix();
        // Compares addresses: native() must return the very POSIX object, so this test expects to
        // run on a POSIX system.
        QCOMPARE(&PathRules::native(), &posix);
        QCOMPARE(posix.normalize("//usr/./lib/../bin/"), QString("/usr/bin"));
        // On POSIX a backslash is an ordinary character in a name and must not be converted.
        QCOMPARE(posix.normalize("a\\b"), QString("a\\b"));
        QCOMPARE(posix.join("/home/a/", "b"), QString("/home/a/b"));
        QCOMPARE(posix.join("/", "b"), QString("/b"));
        QCOMPARE(posix.parent("/a"), QString("/"));
    }

    // Names are judged under both rule sets, since a name that is fine on POSIX may be impossible
    // to create on Windows.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("windowsValid");
        QTest::addColumn<bool>("posixValid");
        QTest::newRow("plain") << "report.txt" << true << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("dot") << "." << false << false;
        QTest::newRow("dotdot") << ".." << false << false;
        QTest::newRow("reserved") << "CON" << false << true;
        // Reserved device names count in any case and with any extension.
        QTest::newRow("reserved lower with ext") << "nul.txt" << false << true;
        // The blank before the extension is ignored too, so the name is still read as COM1.
        QTest::newRow("reserved with blank") << "com1 .log" << false << true;
        // Windows also treats the superscript digits one to three as port numbers; U+00B9 is the
        // superscript one.
        QTest::newRow("reserved superscript") << QString("LPT") + QChar(0x00B9) << false << true;
        // Only the whole base name is compared, so a longer word that starts with CON is allowed.
        QTest::newRow("not reserved") << "CONSOLE" << true << true;
        QTest::newRow("com0 allowed") << "COM0" << true << true;
        QTest::newRow("colon") << "a:b" << false << true;
        QTest::newRow("question") << "what?" << false << true;
        QTest::newRow("backslash") << "a\\b" << false << true;
        QTest::newRow("slash") << "a/b" << false << false;
        QTest::newRow("control") << QString("a") + QChar(0x01) << false << true;
        // Windows drops a trailing dot or blank, so such a name would end up as a different file.
        QTest::newRow("trailing dot") << "name." << false << true;
        QTest::newRow("trailing blank") << "name " << false << true;
        QTest::newRow("unicode") << QString::fromUtf8("été ☃.md") << true << true;
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, windowsValid);
        QFETCH(bool, posixValid);
        QCOMPARE(PathRules::windows().isValidFileName(name), windowsValid);
        QCOMPARE(PathRules::posix().isValidFileName(name), posixValid);
    }
};

class EnvironmentAndPathsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void userNamePrefersUsername_data()
    {
        QTest::addColumn<QString>("username"); // "-" for unset
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "win"
                              << "posix"
                              << "win";
        QTest::newRow("user only") << "-"
                                   << "posix"
                                   << "posix";
        // An empty USERNAME is treated like an unset one, so USER is used.
        QTest::newRow("empty username") << ""
                                        << "posix"
                                        << "posix";
        QTest::newRow("none") << "-"
                              << "-"
                              << "";
    }

    void userNamePrefersUsername()
    {
        QFETCH(QString, username);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        FakeEnvironment env;
        // Leaves the variable out altogether, because unset and set to an empty text are separate
        // cases.
        if (username != "-")
            env.set("USERNAME", username);
        if (user != "-")
            env.set("USER", user);
        QCOMPARE(env.userName(), expected);
    }

    void systemEnvironmentReadsTheProcess()
    {
        SystemEnvironment env;
        qputenv("KORVANE_TEST_VARIABLE", "a b");
        QCOMPARE(env.variable("KORVANE_TEST_VARIABLE"), std::optional<QString>("a b"));
        // A variable set to an empty text still has a value; only after qunsetenv() does the
        // lookup return nothing.
        qputenv("KORVANE_TEST_VARIABLE", "");
        QCOMPARE(env.variable("KORVANE_TEST_VARIABLE"), std::optional<QString>(""));
        qunsetenv("KORVANE_TEST_VARIABLE");
        QCOMPARE(env.variable("KORVANE_TEST_VARIABLE"), std::nullopt);
        QCOMPARE(env.variableOr("KORVANE_TEST_VARIABLE", "fallback"), QString("fallback"));
        const QByteArray savedProfile = qgetenv("USERPROFILE");
        // qgetenv() returns an empty array both for an unset and an empty variable, so this flag
        // is needed to restore the right one. The environment belongs to the whole process and is
        // shared with the other tests.
        const bool profileWasSet = qEnvironmentVariableIsSet("USERPROFILE");
        qunsetenv("USERPROFILE");
        // With USERPROFILE unset, the value is derived from the XDG home folder, so code that asks
        // for the Windows variable still gets a path.
        QCOMPARE(env.variable("USERPROFILE"), std::optional<QString>(XdgPlatformPaths(env).userProfileDir()));
        QVERIFY(QDir::isAbsolutePath(env.variableOr("LOCALAPPDATA")));
        if (profileWasSet)
            qputenv("USERPROFILE", savedProfile);
        QVERIFY(QFileInfo(env.executablePath()).isAbsolute());
        QVERIFY(QFileInfo::exists(env.executablePath()));
        QVERIFY(env.hostName().has_value());
    }

    void xdgPathsFollowTheVariables()
    {
        FakeEnvironment env;
        // The slash at the end checks that joined paths don't get a doubled separator.
        env.set("HOME", "/home/alice/");
        XdgPlatformPaths paths(env);
        QCOMPARE(paths.userProfileDir(), QString("/home/alice"));
        QCOMPARE(paths.applicationSupportDir(), QString("/home/alice/.local/share/korvane"));
        // Unlike the support and config folders, this one is shared between applications and has
        // no "korvane" at the end.
        QCOMPARE(paths.localApplicationDataDir(), QString("/home/alice/.local/state"));
        QCOMPARE(paths.configDir(), QString("/home/alice/.config/korvane"));
        QCOMPARE(paths.documentsDir(), QString("/home/alice/Documents"));

        // Set after the paths object was built: variables are read on each call and not cached, so
        // the new values must show at once.
        env.set("XDG_DATA_HOME", "/data");
        env.set("XDG_STATE_HOME", "/state");
        env.set("XDG_CONFIG_HOME", "relative/config"); // ignored: relative
        QCOMPARE(paths.applicationSupportDir(), QString("/data/korvane"));
        QCOMPARE(paths.localApplicationDataDir(), QString("/state"));
        QCOMPARE(paths.configDir(), QString("/home/alice/.config/korvane"));
    }

    void documentsComeFromUserDirs()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QDir(home.path()).mkpath(".config");
        QFile dirs(home.path() + "/.config/user-dirs.dirs");
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // The documents entry comes after a comment and another key, contains a blank and starts
        // with $HOME, which has to be replaced by the home folder.
        dirs.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
        dirs.close();
        FakeEnvironment env;
        env.set("HOME", home.path());
        QCOMPARE(XdgPlatformPaths(env).documentsDir(), home.path() + "/Mes documents");
    }

    // Neither a relative HOME nor an empty XDG variable may lead to a relative result, which would
    // move files with the working folder.
    void pathsAreNeverRelative()
    {
        FakeEnvironment env;
        env.set("HOME", "not/absolute");
        env.set("XDG_DATA_HOME", "");
        XdgPlatformPaths paths(env);
        for (const QString& path : { paths.userProfileDir(), paths.applicationSupportDir(),
                 paths.localApplicationDataDir(), paths.documentsDir(), paths.configDir() })
            QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));

        // Creates the fake while the temporary folder is current, then switches back. Its root
        // must be fixed on construction, so the later answers still lie under the temporary
        // folder.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath());
        FakePlatformPaths fake("relative-root");
        QDir::setCurrent(previous);
        QVERIFY(QDir::isAbsolutePath(fake.applicationSupportDir()));
        QCOMPARE(fake.documentsDir(), QDir::tempPath() + "/relative-root/documents");
    }
};

class ProcessRunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void argumentsReachTheProgramUnchanged()
    {
        SystemProcessRunner runner;
        // printf repeats its format for each further argument, so every one is printed in brackets
        // on its own line. Splitting, expansion or removed quotes would change the output.
        const QStringList arguments { "[%s]\n", "two words", "quote\"d", "'single'", "$HOME", "; rm -rf x", "*" };
        const ProcessResult result = test::runTask(runner.run("printf", arguments));
        QVERIFY(result.succeeded());
        QCOMPARE(
            result.standardOutput, QByteArray("[two words]\n[quote\"d]\n['single']\n[$HOME]\n[; rm -rf x]\n[*]\n"));
    }

    void exitCodesAndErrorsAreReported()
    {
        SystemProcessRunner runner;
        const ProcessResult failing = test::runTask(runner.run("ls", { "/definitely/not/here" }));
        // A program that ran and reported failure counts as finished; only the exit code tells the
        // difference. FailedToStart is kept for programs that never ran.
        QCOMPARE(failing.status, ProcessResult::Status::Finished);
        QVERIFY(failing.exitCode != 0);
        QVERIFY(!failing.standardError.isEmpty());

        const ProcessResult missing = test::runTask(runner.run("/no/such/program.exe", {}));
        QCOMPARE(missing.status, ProcessResult::Status::FailedToStart);
        QVERIFY(!missing.succeeded());

        // Standard input is empty, so a program reading it ends at once.
        const ProcessResult reader = test::runTask(runner.run("cat", {}));
        QVERIFY(reader.succeeded());

        // The third argument limits the run, so the test ends long before the 30 seconds that
        // sleep would take.
        const ProcessResult slow = test::runTask(runner.run("sleep", { "30" }, 50));
        QCOMPARE(slow.status, ProcessResult::Status::TimedOut);

        QVERIFY(runner.startDetached("true", {}));
        QVERIFY(!runner.startDetached("/no/such/program.exe", {}));
    }

    void fakeRecordsAndAnswersInOrder()
    {
        FakeProcessRunner runner;
        // A queued result is used up before the script is asked: the first call returns 1,
        // although the script would have given 5 for "delete". The next two get 0 and 5 from the
        // script.
        runner.enqueue(ProcessResult::exited(1));
        runner.setScript([](const ProcessCall& call) {
            return ProcessResult::exited(call.arguments.value(0) == "query" ? 0 : 5, "out");
        });
        QCOMPARE(test::runTask(runner.run("reg.exe", { "delete", "HKCU\\X", "/f" })).exitCode, 1);
        QCOMPARE(test::runTask(runner.run("reg.exe", { "query", "HKCU\\X", "/ve" })), ProcessResult::exited(0, "out"));
        QCOMPARE(test::runTask(runner.run("reg.exe", { "add" })).exitCode, 5);
        // Changes only the answer for detached starts. The call is recorded all the same, which
        // makes four in total.
        runner.setDetachedResult(false);
        QVERIFY(!runner.startDetached("explorer.exe", { "C:\\Sync" }));
        QCOMPARE(runner.calls().size(), 4);
        // The last field tells a detached start (true) from an awaited run (false).
        QCOMPARE(runner.calls().at(1), (ProcessCall { "reg.exe", { "query", "HKCU\\X", "/ve" }, false }));
        QCOMPARE(runner.callsOf("explorer.exe"), (QList<ProcessCall> { { "explorer.exe", { "C:\\Sync" }, true } }));
    }
};

class PreferencesTest : public QObject {
    Q_OBJECT
private:
    // Writes, reads back and removes one value of each kind, and ends with six keys left in the
    // store. The reopening test relies on that final state. It expects an empty store, since the
    // key list is compared in full.
    static void roundTrip(Preferences& prefs)
    {
        prefs.setString("korvane.theme.mode", "dark");
        // Contains characters with a meaning in INI files, a line break and an "@" at the start of
        // a line, all of which must come back unchanged.
        prefs.setString("korvane.text", "a, b; \"c\" = d\n@e");
        prefs.setBool("korvane.lock.enabled", true);
        // Too large for 32 bits, so any narrowing on the way would change it.
        prefs.setInt("korvane.update.last_check", -1234567890123);
        // A comma inside an item and an empty last item would both be lost if the list were simply
        // joined and split.
        prefs.setStringList("shell.shared_item_ids", { "a,b", "c d", "" });
        // A list of one must stay a list and not turn into a plain string; the empty list below
        // must remain stored, not count as absent.
        prefs.setStringList("korvane.one", { "only" });
        prefs.setStringList("korvane.none", {});

        QCOMPARE(prefs.getString("korvane.theme.mode"), std::optional<QString>("dark"));
        QCOMPARE(prefs.getString("korvane.text"), std::optional<QString>("a, b; \"c\" = d\n@e"));
        QCOMPARE(prefs.getBool("korvane.lock.enabled"), std::optional<bool>(true));
        QCOMPARE(prefs.getInt("korvane.update.last_check"), std::optional<qint64>(-1234567890123));
        QCOMPARE(
            prefs.getStringList("shell.shared_item_ids"), std::optional<QStringList>(QStringList { "a,b", "c d", "" }));
        QCOMPARE(prefs.getStringList("korvane.one"), std::optional<QStringList>(QStringList { "only" }));
        QCOMPARE(prefs.getStringList("korvane.none"), std::optional<QStringList>(QStringList()));
        QVERIFY(prefs.contains("korvane.none"));

        // Wrong types and absent keys answer nothing.
        QCOMPARE(prefs.getBool("korvane.theme.mode"), std::nullopt);
        QCOMPARE(prefs.getInt("korvane.theme.mode"), std::nullopt);
        QCOMPARE(prefs.getString("shell.shared_item_ids"), std::nullopt);
        QCOMPARE(prefs.getString("korvane.absent"), std::nullopt);
        QCOMPARE(prefs.getStringList("korvane.absent"), std::nullopt);

        prefs.remove("korvane.theme.mode");
        QVERIFY(!prefs.contains("korvane.theme.mode"));
        // The list is compared in alphabetical order, and the removed key must be gone from it.
        QCOMPARE(prefs.keys(),
            (QStringList { "korvane.lock.enabled", "korvane.none", "korvane.one", "korvane.text",
                "korvane.update.last_check", "shell.shared_item_ids" }));
    }

private Q_SLOTS:
    void inMemoryRoundTrip()
    {
        InMemoryPreferences prefs;
        roundTrip(prefs);
        // From here on writes throw, so code under test can be shown a store that refuses changes.
        prefs.setFailWrites(true);
        QVERIFY_THROWS_EXCEPTION(PreferencesError, prefs.setBool("k", true));
    }

    void iniRoundTripSurvivesReopening()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The default path is taken below a temporary root, so the preferences of the user running
        // the tests are not touched.
        const QString file = IniPreferences::defaultFilePath(FakePlatformPaths(root.path()));
        {
            // The inner scope destroys this store before the file is opened again, so the later
            // values must come from disk.
            const auto prefs = IniPreferences::open(file);
            roundTrip(*prefs);
        }
        QVERIFY(QFileInfo::exists(file));
        const auto reopened = IniPreferences::open(file);
        QCOMPARE(reopened->getBool("korvane.lock.enabled"), std::optional<bool>(true));
        QCOMPARE(reopened->getStringList("shell.shared_item_ids"),
            std::optional<QStringList>(QStringList { "a,b", "c d", "" }));
        // The removal has to reach the file as well, or the old theme would return on reopening.
        QCOMPARE(reopened->getString("korvane.theme.mode"), std::nullopt);
    }

    void iniFolderThatCannotExistFails()
    {
        // A regular file takes the place where the folder would be needed. Creating a folder below
        // it fails whatever rights the test runs with, which a permission change would not
        // guarantee.
        QTemporaryDir root;
        QFile blocker(root.path() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(PreferencesError, IniPreferences::open(root.path() + "/blocker/preferences.ini"));
    }
};

KORVANE_TEST(PathRulesTest)
KORVANE_TEST(EnvironmentAndPathsTest)
KORVANE_TEST(ProcessRunnerTest)
KORVANE_TEST(PreferencesTest)

#include "platform_adapter_test.moc"
