/*
 * Checks which folder paths the cleanup may delete, working on path strings alone and creating no
 * folder. Two table-driven tests feed a path, a profile folder and the expected verdict to one
 * static function, first under Windows path rules and then under POSIX rules. The rules are passed
 * in as an argument, so both path shapes run in the same build. The last test builds a policy
 * object with extra protected folders and asks it about their neighbours, parents and children.
 */
#include "platform_adapter/path_rules.h"
#include "services/cleanup/folder_deletion_policy.h"
#include "support/test_registry.h"

#include <QTest>

namespace korvane::test {

class FolderDeletionPolicyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs windowsShapedPaths once for each row here. The order of the values in a row
    // must follow the order of the columns, and QFETCH finds them by column name and type.
    void windowsShapedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("safe");
        const QString alice = QStringLiteral("C:\\Users\\alice");
        QTest::newRow("empty") << "" << alice << false;
        QTest::newRow("blanks") << "   " << alice << false;
        QTest::newRow("drive root") << "C:\\" << alice << false;
        QTest::newRow("drive root, slash") << "C:/" << alice << false;
        QTest::newRow("drive root, doubled") << "C:\\\\" << alice << false;
        QTest::newRow("right under the root") << "C:\\Korvane" << alice << false;
        // The path and the profile differ as text but name one folder. A plain string comparison
        // would miss that and let the whole profile go.
        QTest::newRow("the profile, other case and trailing separator") << "C:\\Users\\alice"
                                                                        << "c:\\users\\Alice\\" << false;
        QTest::newRow("in the profile") << "C:\\Users\\alice\\Korvane" << alice << true;
        QTest::newRow("in the profile, other case and slashes") << "c:/users/ALICE/Korvane/" << alice << true;
        QTest::newRow("dot segments resolved") << "C:\\Users\\alice\\Sync\\Korvane\\..\\Korvane" << alice << true;
        QTest::newRow("below Documents") << "C:\\Users\\alice\\Documents\\Korvane" << alice << true;
        // The dot segments resolve just as in the accepted row above; the verdict changes because
        // D: lies outside the profile.
        QTest::newRow("another drive") << "D:/Sync/Korvane/../Korvane" << alice << false;
        QTest::newRow("above the profile") << "C:\\Users" << alice << false;
        QTest::newRow("another user's profile") << "C:\\Users\\bob\\Korvane" << alice << false;
        // The well-known folder itself is refused in any letter case, while a folder below it, as
        // in "below Documents", may go.
        QTest::newRow("Documents") << "C:\\Users\\alice\\documents" << alice << false;
        QTest::newRow("Desktop") << "C:\\Users\\alice\\Desktop\\" << alice << false;
        // AppData is refused for what it holds: deleting it would take Roaming along.
        QTest::newRow("above a well-known folder") << "C:\\Users\\alice\\AppData" << alice << false;
        QTest::newRow("roaming data") << "C:\\Users\\alice\\AppData\\Roaming" << alice << false;
        QTest::newRow("system folder") << "C:\\Windows\\System32" << alice << false;
        QTest::newRow("program files") << "C:\\Program Files\\Korvane" << alice << false;
        // The text starts with the profile, but the two climbs lead to C:\Windows. A prefix test
        // made before resolving the dots would accept it.
        QTest::newRow("climbing out of the profile") << "C:\\Users\\alice\\..\\..\\Windows" << alice << false;
        // Dropping the surplus ".." would give C:\Users\alice\Korvane, an accepted path. Climbing
        // past the root is refused instead of being repaired.
        QTest::newRow("climbing above the root") << "C:\\..\\Users\\alice\\Korvane" << alice << false;
        QTest::newRow("network share") << "\\\\server\\share\\Users\\alice\\Korvane" << alice << false;
        QTest::newRow("device path") << "\\\\?\\C:\\Users\\alice\\Korvane" << alice << false;
        // This row and the next two depend on the current directory or drive, so they name no
        // fixed folder.
        QTest::newRow("relative") << "Users\\alice\\Korvane" << alice << false;
        QTest::newRow("drive-relative") << "C:Users\\alice\\Korvane" << alice << false;
        QTest::newRow("rooted without a drive") << "\\Users\\alice\\Korvane" << alice << false;
        QTest::newRow("device name") << "C:\\Users\\alice\\Korvane\\con" << alice << false;
        // After the drive letter, a colon in a Windows path introduces a stream of a file, not a
        // folder name.
        QTest::newRow("stream name") << "C:\\Users\\alice\\Korvane:secret" << alice << false;
        // Without a usable absolute profile nothing can be shown to lie inside it, so the answer
        // is no, even for a path accepted elsewhere in this table.
        QTest::newRow("unknown profile") << "C:\\Users\\alice\\Korvane"
                                         << "" << false;
        QTest::newRow("blank profile") << "C:\\Users\\alice\\Korvane"
                                       << "  " << false;
        QTest::newRow("relative profile") << "C:\\Users\\alice\\Korvane"
                                          << "Users\\alice" << false;
        QTest::newRow("profile at a root") << "C:\\Users\\alice\\Korvane"
                                           << "C:\\" << false;
        QTest::newRow("profile on a share") << "\\\\srv\\home\\alice\\Korvane"
                                            << "\\\\srv\\home\\alice" << false;
    }
    void windowsShapedPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, profile);
        QFETCH(bool, safe);
        QCOMPARE(FolderDeletionPolicy::isSafeToDeleteFolder(path, profile, PathRules::windows()), safe);
    }

    void localPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("safe");
        const QString alice = QStringLiteral("/home/alice");
        QTest::newRow("in the profile") << "/home/alice/Korvane" << alice << true;
        QTest::newRow("repeated separators") << "/home//alice/Sync/Korvane/" << alice << true;
        QTest::newRow("the profile") << "/home/alice/" << alice << false;
        QTest::newRow("above the profile") << "/home" << alice << false;
        QTest::newRow("the root") << "/" << alice << false;
        // The opposite of the Windows table: under POSIX rules Alice and alice are two different
        // users' folders.
        QTest::newRow("letter case counts") << "/home/Alice/Korvane" << alice << false;
        QTest::newRow("configuration") << "/home/alice/.config" << alice << false;
        QTest::newRow("above application data") << "/home/alice/.local" << alice << false;
        // Resolves to /home/alice/.ssh, so the harmless-looking start of the path must not decide.
        QTest::newRow("keys") << "/home/alice/Korvane/../.ssh" << alice << false;
        QTest::newRow("system folder") << "/etc/korvane" << alice << false;
        QTest::newRow("another user") << "/home/bob/Korvane" << alice << false;
        QTest::newRow("relative") << "home/alice/Korvane" << alice << false;
        QTest::newRow("control character") << "/home/alice/Kor\nvane" << alice << false;
        // Lying inside the given profile is not enough when that profile is itself in a system
        // folder.
        QTest::newRow("profile in a system folder") << "/var/lib/svc/Korvane"
                                                    << "/var/lib/svc" << false;
        QTest::newRow("profile at the root") << "/Korvane/x"
                                             << "/" << false;
    }
    void localPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, profile);
        QFETCH(bool, safe);
        QCOMPARE(FolderDeletionPolicy::isSafeToDeleteFolder(path, profile, PathRules::posix()), safe);
    }

    void protectedFoldersAndWhatHoldsThemStay()
    {
        // The first protected folder has a trailing separator and must still match the path
        // without one. The relative entry must not upset the verdicts on the others.
        const FolderDeletionPolicy policy(PathRules::posix(), QStringLiteral("/home/alice"),
            { QStringLiteral("/home/alice/data/korvane/"), QStringLiteral("relative") });
        QVERIFY(!policy.allows(QStringLiteral("/home/alice/data/korvane")));
        // Refused because deleting data would delete the protected data/korvane with it.
        QVERIFY(!policy.allows(QStringLiteral("/home/alice/data")));
        // Shares the leading text "data/korvane" but is a sibling, so the comparison has to go by
        // whole path segments.
        QVERIFY(policy.allows(QStringLiteral("/home/alice/data/korvane-sync")));
        // Protection covers the folder and its parents, not its contents.
        QVERIFY(policy.allows(QStringLiteral("/home/alice/data/korvane/cache")));
    }
};

KORVANE_TEST(FolderDeletionPolicyTest)

} // namespace korvane::test

#include "folder_deletion_policy_test.moc"
