/*
 * Checks how a runner standing in for Windows Explorer translates calls on a desktop without it.
 * Each row gives a program and its arguments, the answer of the file manager callback, and the
 * URIs and processes that should result. A select call goes to the callback first and falls back
 * to opening the parent folder, while programs other than Explorer go to the wrapped runner as
 * they are. The wrapped runner is a fake that records its calls, so no process starts.
 */
#include "platform_adapter/explorer_stand_in_runner.h"
#include "platform_adapter/fake_process_runner.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QTest>
#include <memory>

namespace korvane::test {

// Explorer's calls reach the desktop's file manager with the path as one URI or one
// argument; nothing goes through a shell.
class ExplorerStandInTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void explorerCallsReachTheFileManager_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("managerAnswers");
        QTest::addColumn<QStringList>("shownUris");
        QTest::addColumn<QStringList>("runs"); // program, then "|" before each argument
        QTest::addColumn<bool>("started");
        // Holds a blank, a semicolon, a command substitution and a "#". In the URI the blanks
        // become %20 and "#" becomes %23, as a bare "#" would start a fragment.
        const QString odd = QStringLiteral("/home/u/Korvane/a b; $(rm -rf ~) #1.txt");
        const QString oddUri = QStringLiteral("file:///home/u/Korvane/a%20b;%20$(rm%20-rf%20~)%20%231.txt");
        QTest::newRow("select, file manager answers") << "explorer" << QStringList { "/select," + odd } << true
                                                      << QStringList { oddUri } << QStringList {} << true;
        // The callback still receives the URI, but its false answer leads to a second step on the
        // parent folder. The upper-case name also shows that the program is matched without regard
        // to case.
        QTest::newRow("select, no file manager: parent opened")
            << "EXPLORER.EXE" << QStringList { "/select," + odd } << false << QStringList { oddUri }
            << QStringList { "gio|open|/home/u/Korvane" } << true;
        QTest::newRow("folder opened") << "C:\\Windows\\explorer.exe" << QStringList { "/home/u/Korvane" } << true
                                       << QStringList {} << QStringList { "gio|open|/home/u/Korvane" } << true;
        QTest::newRow("relative path refused")
            << "explorer" << QStringList { "/select,../x" } << true << QStringList {} << QStringList {} << false;
        QTest::newRow("shell namespace has no meaning here")
            << "explorer.exe" << QStringList { "shell:::{0E5AAE11-A475-4C5B-AB00-C66DE400274E}" } << true
            << QStringList {} << QStringList {} << false;
        QTest::newRow("other programs pass through") << "reg.exe" << QStringList { "query", "HKCU" } << true
                                                     << QStringList {} << QStringList { "reg.exe|query|HKCU" } << true;
    }
    void explorerCallsReachTheFileManager()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, managerAnswers);
        QFETCH(QStringList, shownUris);
        QFETCH(QStringList, runs);
        QFETCH(bool, started);
        // Shared with the runner, so the test can still read the recorded calls afterwards.
        auto others = std::make_shared<FakeProcessRunner>();
        QStringList shown;
        ExplorerStandInRunner runner(others, [&](const QStringList& uris) {
            shown += uris;
            return managerAnswers;
        });
        const ProcessResult result = runTask(runner.run(program, arguments));
        QCOMPARE(result.status != ProcessResult::Status::FailedToStart, started);
        QCOMPARE(shown, shownUris);
        // Joining with "|" keeps argument boundaries visible: "reg.exe|query|HKCU" can't be
        // confused with one argument "query HKCU".
        QStringList made;
        for (const ProcessCall& call : others->calls())
            made.append((QStringList { call.program } + call.arguments).join(QLatin1Char('|')));
        QCOMPARE(made, runs);
    }
};

KORVANE_TEST(ExplorerStandInTest)

} // namespace korvane::test

#include "explorer_stand_in_test.moc"
