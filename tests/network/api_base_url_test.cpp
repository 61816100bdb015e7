/*
 * Checks two string rules of the network layer: which absolute URLs belong to the API, and how a
 * path looks once its link tokens are masked for the log. The first runs from a table of base and
 * URL pairs, where apiRelativePath gives the path below the base or no value. The second compares
 * masked paths directly.
 */
#include "services/network/api_base_url.h"
#include "services/network/log_redaction.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;

class ApiBaseUrlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesOnlyTheApi_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("relative"); // null: not for the API
        QTest::newRow("plain") << "https://api.x" << "https://api.x/api/v1/me" << "/api/v1/me";
        QTest::newRow("host suffix") << "https://api.x" << "https://api.x.evil/api/v1/me" << QString();
        // What stands before the @ is user info, so the host here is evil.y.
        QTest::newRow("user info trick") << "https://api.x" << "https://api.x@evil.y/api" << QString();
        QTest::newRow("other scheme") << "https://api.x" << "http://api.x/api/v1/me" << QString();
        QTest::newRow("other port") << "https://api.x" << "https://api.x:8443/api" << QString();
        // 443 is the port https implies, so writing it out names the same server.
        QTest::newRow("default port") << "https://api.x" << "https://api.x:443/api" << "/api";
        QTest::newRow("host case") << "https://API.x" << "https://api.X/a" << "/a";
        // The base's closing slash must not swallow the result's leading one: /base/api/v1 gives
        // /api/v1.
        QTest::newRow("base path") << "https://h/base/" << "https://h/base/api/v1" << "/api/v1";
        // A bare text prefix would accept /basement; the match has to end with a whole segment.
        QTest::newRow("base path prefix") << "https://h/base" << "https://h/basement/api" << QString();
        // Once resolved the path is /admin, outside the base.
        QTest::newRow("dot segments out") << "https://h/base" << "https://h/base/../admin" << QString();
    }
    void matchesOnlyTheApi()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(QString, relative);
        const auto result = apiRelativePath(QUrl(url), QUrl(base));
        QCOMPARE(result.has_value(), !relative.isNull());
        if (result)
            QCOMPARE(*result, relative);
    }

    void logPathsHideLinkTokens()
    {
        // The query is dropped whole, the password with it, while the segment after the token
        // stays.
        QCOMPARE(redactPathForLog(QStringLiteral("/api/v1/public/abc/children?password=x")),
                 QStringLiteral("/api/v1/public/***/children"));
        QCOMPARE(redactPathForLog(QStringLiteral("/f/abc")), QStringLiteral("/f/***"));
        QCOMPARE(redactPathForLog(QStringLiteral("/api/v1/invitations/by-token/t1/accept")),
                 QStringLiteral("/api/v1/invitations/by-token/***/accept"));
        QCOMPARE(redactPathForLog(QStringLiteral("/p/Tok3nTok3nTok3n00")), QStringLiteral("/p/***"));
        QCOMPARE(redactPathForLog(QStringLiteral("/share/Tok3nTok3nTok3n00?x=1")), QStringLiteral("/share/***"));
        // Ids outside link paths stay readable.
        QCOMPARE(redactPathForLog(QStringLiteral("/api/v1/drives/d1/items")), QStringLiteral("/api/v1/drives/d1/items"));
    }
};

KORVANE_TEST(ApiBaseUrlTest)

#include "api_base_url_test.moc"
