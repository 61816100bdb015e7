#include "features/docs/application/editor_process_protocol.h"
#include "features/docs/application/process_editor_launcher.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <optional>
#include <unistd.h>

using namespace korvane;

namespace {

// A stand-in for the editor's program, written as a script into `dir`.
QString script(const QTemporaryDir& dir, const QByteArray& body, const QByteArray& interpreter = "/bin/sh")
{
    const QString path = dir.filePath(QStringLiteral("korvane_docs_editor"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!" + interpreter + "\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The editor's window is a program of its own beside the application, started for each
// window with what it shows on its standard input; whatever goes wrong with it, the
// editor opens in the browser instead.
class ProcessEditorLauncherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unusableProgramsFallBackToTheBrowser_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << QString();
        QTest::newRow("missing") << QStringLiteral("/nonexistent/korvane_docs_editor");
        QTest::newRow("relative name, never searched for") << QStringLiteral("sh");
        QTest::newRow("not executable") << QStringLiteral("plain file");
        QTest::newRow("a folder") << QStringLiteral("folder");
    }

    void unusableProgramsFallBackToTheBrowser()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        if (path == QLatin1String("plain file")) {
            path = dir.filePath(QStringLiteral("korvane_docs_editor"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\necho shown\n");
        } else if (path == QLatin1String("folder")) {
            path = dir.path();
        }
        ProcessEditorLauncher launcher(path, { QStringLiteral("docs.example.org") });
        QVERIFY(!launcher.isSupported());
        QVERIFY(!launcher.open([](EditorWindowEnd) { }, QStringLiteral("t"), QUrl(QStringLiteral("https://docs.example.org/"))));
    }

    // The address, which may carry the token, reaches the program on its standard input
    // and never on its command line; closing the handle ends the window.
    void theRequestGoesThroughStandardInput()
    {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("record"));
        const QString program = script(dir,
            "echo \"$#\" > '" + record.toUtf8() + ".args'\n"
            "IFS= read -r request\n"
            "printf '%s\\n' \"$request\" > '" + record.toUtf8() + ".request'\n"
            "echo shown\n"
            "IFS= read -r command\n"
            "printf '%s\\n' \"$command\" > '" + record.toUtf8() + ".command'\n");
        ProcessEditorLauncher launcher(program, { QStringLiteral("docs.example.org") });
        QVERIFY(launcher.isSupported());
        std::optional<EditorWindowEnd> ended;
        const QUrl url(QStringLiteral("https://docs.example.org/wopi?access_token=s3cr%26t&access_token_ttl=3600"));
        std::unique_ptr<DesktopEditorHandle> handle
            = launcher.open([&](EditorWindowEnd end) { ended = end; }, QStringLiteral("Korvane — Budget.xlsx"), url);
        QVERIFY(handle);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record + QStringLiteral(".request")), 10000);
        QVERIFY(!ended);
        handle->close();
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
        QCOMPARE(*ended, EditorWindowEnd::closed);

        QCOMPARE(contentOf(record + QStringLiteral(".args")), QByteArray("0\n"));
        const std::optional<EditorWindowRequest> request
            = decodeEditorWindowRequest(contentOf(record + QStringLiteral(".request")));
        QVERIFY(request);
        QCOMPARE(request->title, QStringLiteral("Korvane — Budget.xlsx"));
        QCOMPARE(request->url, url);
        QCOMPARE(request->allowedEditorDomains, QStringList { QStringLiteral("docs.example.org") });
        QCOMPARE(contentOf(record + QStringLiteral(".command")), QByteArray(kEditorWindowCloseLine));
    }

    // A program that cannot start, or ends before its window shows, or is killed, is
    // reported as such, so the editor goes to the browser; one that ignores the close is
    // killed after its grace. The start is not waited for: open() answers at once, and a
    // failed start is told later, as any other ending.
    void endingsAreReported_data()
    {
        QTest::addColumn<QByteArray>("interpreter");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closeIt");
        QTest::addColumn<int>("expected");
        const QByteArray shell("/bin/sh");
        const int neverShown = int(EditorWindowEnd::neverShown);
        const int closed = int(EditorWindowEnd::closed);
        QTest::newRow("cannot start") << QByteArray("/nonexistent/sh") << QByteArray("echo shown\n") << false
                                      << neverShown;
        QTest::newRow("fails at once") << shell << QByteArray("exit 3\n") << false << neverShown;
        QTest::newRow("crashes") << shell << QByteArray("kill -SEGV $$\n") << false << neverShown;
        QTest::newRow("closed by the user") << shell << QByteArray("echo shown\nexit 0\n") << false << closed;
        QTest::newRow("deaf to the close") << shell << QByteArray("trap '' TERM\necho shown\nexec sleep 60\n") << true
                                           << closed;
    }

    void endingsAreReported()
    {
        QFETCH(QByteArray, interpreter);
        QFETCH(QByteArray, body);
        QFETCH(bool, closeIt);
        QFETCH(int, expected);
        QTemporaryDir dir;
        ProcessEditorLauncher launcher(script(dir, body, interpreter), {});
        launcher.closeGrace = std::chrono::milliseconds(200);
        std::optional<EditorWindowEnd> ended;
        int endings = 0;
        std::unique_ptr<DesktopEditorHandle> handle = launcher.open(
            [&](EditorWindowEnd end) {
                ended = end;
                ++endings;
            },
            QStringLiteral("t"), QUrl(QStringLiteral("about:blank")));
        QVERIFY(handle);
        QVERIFY(!ended);
        if (closeIt) {
            QTest::qWait(300);
            handle->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
        QCOMPARE(int(*ended), expected);
        QCoreApplication::processEvents();
        QCOMPARE(endings, 1);
    }

    // The process says when its window becomes the one the user works in and stops being
    // it, so that the application can tell a return from its own editor.
    void theWindowsActivationIsFollowed()
    {
        QTemporaryDir dir;
        ProcessEditorLauncher launcher(
            script(dir, "read request\necho shown\necho active\nread go\necho inactive\nexec sleep 60\n"), {});
        launcher.closeGrace = std::chrono::seconds(2);
        bool ended = false;
        std::unique_ptr<DesktopEditorHandle> handle
            = launcher.open([&](EditorWindowEnd) { ended = true; }, QStringLiteral("t"), QUrl(QStringLiteral("about:blank")));
        QVERIFY(handle);
        QVERIFY(!handle->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(handle->isActive(), 10000);
        // The close line is the next line the script reads: it answers "inactive" to it,
        // and then stays until its grace is over.
        handle->close();
        QTRY_VERIFY_WITH_TIMEOUT(!handle->isActive(), 10000);
        QVERIFY(!ended);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    }

    void requestsThatAreNotOneAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("not JSON") << QByteArray("https://docs.example.org/\n");
        QTest::newRow("no address") << QByteArray("{\"title\":\"t\"}\n");
        QTest::newRow("relative address") << QByteArray("{\"title\":\"t\",\"url\":\"wopi\"}\n");
        QTest::newRow("a list") << QByteArray("[\"t\",\"https://docs.example.org/\"]\n");
    }

    void requestsThatAreNotOneAreRefused()
    {
        QFETCH(QByteArray, line);
        QVERIFY(!decodeEditorWindowRequest(line));
    }

#ifdef KORVANE_DOCS_EDITOR_PROGRAM_PATH
    // The program the build puts beside the application starts, shows its web view and
    // goes when told to, on the platform the tests run on.
    void theBuiltEditorProgramShowsItsWindow()
    {
        // The web view's sandbox refuses to start as root (a root test run); the child
        // takes this from the test's environment, the application never sets it.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        const auto restore = qScopeGuard([] { qunsetenv("QTWEBENGINE_DISABLE_SANDBOX"); });
        ProcessEditorLauncher launcher(QStringLiteral(KORVANE_DOCS_EDITOR_PROGRAM_PATH), {});
        QVERIFY(launcher.isSupported());
        std::optional<EditorWindowEnd> ended;
        std::unique_ptr<DesktopEditorHandle> handle = launcher.open(
            [&](EditorWindowEnd end) { ended = end; }, QStringLiteral("Korvane — essai"), QUrl(QStringLiteral("about:blank")));
        QVERIFY(handle);
        QTest::qWait(1000);
        QVERIFY2(!ended, "the editor's program ended by itself");
        handle->close();
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 30000);
        QCOMPARE(*ended, EditorWindowEnd::closed);
    }
#endif
};

KORVANE_TEST(ProcessEditorLauncherTest)
#include "process_editor_launcher_test.moc"
