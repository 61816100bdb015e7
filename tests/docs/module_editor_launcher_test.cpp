/*
 * Checks that the launcher reports itself as unsupported, and opens nothing, for each kind of path
 * that holds no usable module. When the build defines the path of the real module, one more test
 * loads it.
 */
#include "features/docs/application/module_editor_launcher.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace korvane;

// The editor's window comes from a module loaded on first use; whatever goes wrong with
// it, the launcher answers "not supported" so the editor opens in the browser instead.
class ModuleEditorLauncherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unusableModulesFallBackToTheBrowser_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << QString();
        QTest::newRow("missing") << QStringLiteral("/nonexistent/libkorvane_docs_webview.so");
        QTest::newRow("relative name, never searched for") << QStringLiteral("libkorvane_docs_webview.so");
        // This cell is only a marker: the test swaps it for the path of a text file that it writes
        // in its own temporary folder.
        QTest::newRow("not a library") << QStringLiteral("garbage");
    }

    void unusableModulesFallBackToTheBrowser()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        if (path == QLatin1String("garbage")) {
            path = dir.filePath(QStringLiteral("libkorvane_docs_webview.so"));
            // The file is closed, and its content written out, at the end of this block, before
            // the launcher is given the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an ELF file");
        }
        ModuleEditorLauncher launcher(path, { QStringLiteral("docs.example.org") });
        QVERIFY(!launcher.isSupported());
        QVERIFY(!launcher.open([] { }, QStringLiteral("t"), QUrl(QStringLiteral("https://docs.example.org/"))));
    }

#ifdef KORVANE_DOCS_WEBVIEW_MODULE_PATH
    void theBuiltModuleLoads()
    {
        // The domain list is empty here: support depends on the module loading, not on the
        // domains.
        ModuleEditorLauncher launcher(QStringLiteral(KORVANE_DOCS_WEBVIEW_MODULE_PATH), {});
        QVERIFY(launcher.isSupported());
    }
#endif
};

KORVANE_TEST(ModuleEditorLauncherTest)
#include "module_editor_launcher_test.moc"
