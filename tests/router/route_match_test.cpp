/*
 * Checks how a location string is split and normalised, and how a path is compared with a route
 * pattern. Both tests are table-driven: the slot ending in _data adds the rows, and Qt Test runs
 * the slot of the same name once for each row, fetching the columns by name. Parsing is expected
 * to leave the parameters empty; their values come from the pattern match in the second test.
 */
#include "core/router/route_match.h"
#include "support/test_registry.h"

#include <QMap>
#include <QTest>

using namespace korvane;

using Params = QMap<QString, QString>;

class RouteMatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("queryValue"); // of the key "q"

        QTest::newRow("plain") << "/settings"
                               << "/settings"
                               << "/settings"
                               << "";
        QTest::newRow("trailing slash") << "/settings/"
                                        << "/settings"
                                        << "/settings"
                                        << "";
        QTest::newRow("several trailing slashes") << "/settings//"
                                                  << "/settings"
                                                  << "/settings"
                                                  << "";
        QTest::newRow("root stays") << "/"
                                    << "/"
                                    << "/"
                                    << "";
        QTest::newRow("empty is root") << ""
                                       << "/"
                                       << "/"
                                       << "";
        QTest::newRow("relative gets a slash") << "search"
                                               << "/search"
                                               << "/search"
                                               << "";
        // The slash is trimmed from the path although it is not the last character of the input.
        // The location keeps the query as it was written, a%20b included, while the value read
        // from it is compared decoded, as "a b".
        QTest::newRow("query kept apart") << "/search/?q=a%20b&x=1"
                                          << "/search?q=a%20b&x=1"
                                          << "/search"
                                          << "a b";
        // Trimming has to stop at the question mark: the last slash here belongs to the value /x/,
        // which would otherwise be read as /x.
        QTest::newRow("slash inside the query") << "/p?q=/x/"
                                                << "/p?q=/x/"
                                                << "/p"
                                                << "/x/";
        QTest::newRow("fragment dropped") << "/help#top"
                                          << "/help"
                                          << "/help"
                                          << "";
    }
    void parse()
    {
        QFETCH(QString, input);
        const RouteMatch match = RouteMatch::parse(input);
        QTEST(match.location, "location");
        QTEST(match.path, "path");
        // In rows without the key q, queryItemValue returns an empty string, which equals the
        // empty text in the column.
        QTEST(match.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), "queryValue");
        QVERIFY(match.params.isEmpty());
    }

    void matchPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<Params>("params");

        // A match without parameters is an optional that holds an empty map, which differs from
        // the empty optional of a failed match.
        QTest::newRow("root") << "/"
                              << "/" << true << Params();
        QTest::newRow("root is not a page") << "/"
                                            << "/settings" << false << Params();
        QTest::newRow("exact") << "/settings/about"
                               << "/settings/about" << true << Params();
        QTest::newRow("prefix is not enough") << "/settings"
                                              << "/settings/about" << false << Params();
        QTest::newRow("no nesting") << "/settings/about"
                                    << "/settings" << false << Params();
        QTest::newRow("case matters") << "/Settings"
                                      << "/settings" << false << Params();
        QTest::newRow("param") << "/share/:token"
                               << "/share/abc" << true << Params { { "token", "abc" } };
        // The path has to be split at its slashes before it is decoded. The segment a%2Fb%20c then
        // stays whole and gives "a/b c"; decoded first, it would become two segments and fail like
        // the next row.
        QTest::newRow("param decoded") << "/share/:token"
                                       << "/share/a%2Fb%20c" << true << Params { { "token", "a/b c" } };
        QTest::newRow("param takes one segment") << "/share/:token"
                                                 << "/share/a/b" << false << Params();
        QTest::newRow("param not empty") << "/share/:token"
                                         << "/share/" << false << Params();
        // The empty segment between the two slashes is neither skipped nor bound to x as an empty
        // value.
        QTest::newRow("empty inner segment") << "/a/:x/b"
                                             << "/a//b" << false << Params();
        QTest::newRow("two params") << "/d/:drive/i/:item"
                                    << "/d/1/i/2" << true << Params { { "drive", "1" }, { "item", "2" } };
    }
    void matchPattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        const std::optional<Params> params = RouteMatch::matchPattern(pattern, path);
        QCOMPARE(params.has_value(), matches);
        // The optional is empty when nothing matched, so it may be dereferenced only here. The
        // empty maps in the other rows just fill the column.
        if (matches)
            QTEST(*params, "params");
    }
};

KORVANE_TEST(RouteMatchTest)
#include "route_match_test.moc"
