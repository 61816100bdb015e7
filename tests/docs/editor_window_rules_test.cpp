// Built only where the editor's web-view window is (Qt WebEngine installed).
#ifdef KORVANE_HAS_DOCS_WEBVIEW

#include "features/docs/domain/docs_session.h"
#include "features/docs/webview/web_engine_editor_launcher.h"
#include "support/test_registry.h"

#include <QtTest/QTest>

using namespace korvane;

// Where the editor's window may go by itself: everything else leaves for the browser.
class EditorWindowRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsInWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("kept");
        QTest::newRow("launch page") << "http://127.0.0.1:4242/0123456789abcdef0123456789abcdef" << true;
        // For the launch server the host and port decide and the path is free: /favicon.ico on
        // port 4242 stays, while port 4243 leaves.
        QTest::newRow("launch server, other path") << "http://127.0.0.1:4242/favicon.ico" << true;
        QTest::newRow("other loopback port") << "http://127.0.0.1:4243/x" << false;
        // The host is compared as written and not resolved, so localhost leaves even though it
        // usually means the same machine.
        QTest::newRow("localhost instead") << "http://localhost:4242/x" << false;
        QTest::newRow("editor domain") << "https://docs.example.org/editor?doc=1" << true;
        QTest::newRow("editor subdomain") << "https://cdn.docs.example.org/app.js" << true;
        // Being on an allowed domain is not enough: outside the launch server, the address must
        // also use https.
        QTest::newRow("editor domain over http") << "http://docs.example.org/editor" << false;
        QTest::newRow("user part naming the domain") << "https://docs.example.org@evil.net/" << false;
        QTest::newRow("outside link") << "https://example.net/aide" << false;
        // This address has no host to check, yet it is kept; the next two rows show that this does
        // not extend to javascript: or file: addresses.
        QTest::newRow("empty frame") << "about:blank" << true;
        QTest::newRow("script address") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
    }

    void keepsInWindow()
    {
        QFETCH(QString, target);
        // Same address as in the first row, so that row tests the launch page itself.
        const QUrl launch(QStringLiteral("http://127.0.0.1:4242/0123456789abcdef0123456789abcdef"));
        QTEST(WebEngineEditorLauncher::keepsInWindow(
                  QUrl(target), launch, allowedDocsEditorDomains(QStringLiteral("docs.example.org"))),
            "kept");
    }
};

KORVANE_TEST(EditorWindowRulesTest)
#include "editor_window_rules_test.moc"

#endif
