/*
 * Checks how the remote data source turns listing, registration and revocation into HTTP requests,
 * and how it reads the answers back. Each test starts its own E2eeFixture, sets a canned answer on
 * the fake service or fills the fake key registry, runs one call to its end, then compares the
 * parsed result or the recorded request. An answer must be set before the call that is to receive
 * it.
 */
#include "core/common/json_reader.h"
#include "e2ee_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Built in UTC so that the expected dates do not depend on the machine's time zone.
QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

class E2eeRemoteDatasourceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // How each key of a listing is read, in the service's order; entries that are not
    // objects are skipped.
    void listingReadsEachKey()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        const QJsonArray list {
            QJsonObject { { "fingerprint", "f1" }, { "algorithm", "x25519" }, { "createdAt", "2026-03-07T10:15:00Z" },
                { "label", "Bureau" } },
            QJsonObject { { "keyFingerprint", "f2" }, { "algorithm", "rsa" }, { "createdAt", "2026-03-08 11:00:00" },
                { "revokedAt", "2026-04-01T00:00:00.123456Z" } },
            "not a key",
            QJsonObject { { "fingerprint", QJsonValue::Null }, { "keyFingerprint", "f3" }, { "algorithm", "RSA-2048" },
                { "createdAt", "hier" }, { "revokedAt", 12 } },
            QJsonObject { { "algorithm", "ed25519" }, { "label", QJsonValue::Null } },
            QJsonObject {},
        };
        f.service.on("GET", "/api/v1/e2ee/keys", FakeResponse::data(list));

        const QList<UserPublicKey> keys = runTask(f.remote->listMyKeys());
        // The comparison is exact, so it relies on the fixture's clock giving the same instant
        // here as it gave during the listing.
        const QDateTime now = f.clock.nowUtc();
        // "keyFingerprint" stands in when "fingerprint" is absent or null, and "rsa" and
        // "RSA-2048" both read as rsa2048. A date without a zone is taken as UTC, and .123456
        // seconds are cut to 123 ms. An unreadable or absent creation date becomes the clock's
        // present time, while a revocation date that is a number counts as none. An empty object
        // still gives a key.
        const QList<UserPublicKey> expected {
            { "f1", KeyAlgorithm::x25519, utc(2026, 3, 7, 10, 15), std::nullopt, QStringLiteral("Bureau") },
            { "f2", KeyAlgorithm::rsa2048, utc(2026, 3, 8, 11, 0), utc(2026, 4, 1, 0, 0).addMSecs(123), std::nullopt },
            { "f3", KeyAlgorithm::rsa2048, now, std::nullopt, std::nullopt },
            { "", KeyAlgorithm::unknown, now, std::nullopt, std::nullopt },
            { "", KeyAlgorithm::unknown, now, std::nullopt, std::nullopt },
        };
        QCOMPARE(keys, expected);
    }

    void listingWithoutAList_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("data is an object") << FakeResponse::data(QJsonObject { { "items", QJsonArray {} } });
        // A list under another name than "data" is not picked up, even with an entry in it.
        QTest::newRow("no data") << FakeResponse::json(200, QJsonObject { { "keys", QJsonArray { QJsonObject {} } } });
        QTest::newRow("empty body") << FakeResponse::withStatus(200);
    }
    void listingWithoutAList()
    {
        QFETCH(FakeResponse, answer);
        E2eeFixture f;
        QVERIFY(f.start());
        f.service.on("GET", "/api/v1/e2ee/keys", answer);
        QCOMPARE(runTask(f.remote->listMyKeys()), QList<UserPublicKey> {});
    }

    // An answer that cannot be a key listing is an error, not an empty list.
    void malformedListingsFail()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        // A null fingerprint is accepted in the listing above, but one of the wrong type, here a
        // number, fails the whole listing.
        f.service.on("GET", "/api/v1/e2ee/keys",
            FakeResponse::data(QJsonArray { QJsonObject { { "fingerprint", 42 }, { "algorithm", "X25519" } } }));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, runTask(f.remote->listMyKeys()));
        // The same holds for an optional member: a label may be absent or null, but not an array.
        f.service.on("GET", "/api/v1/e2ee/keys",
            FakeResponse::data(QJsonArray { QJsonObject { { "fingerprint", "f1" }, { "label", QJsonArray {} } } }));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, runTask(f.remote->listMyKeys()));
        // A body that is not JSON fails as UnknownFailure in spite of its status 200, and not as
        // the JsonFormatError of a wrong member.
        f.service.on("GET", "/api/v1/e2ee/keys", FakeResponse::raw(200, "<html>proxy</html>", "text/html"));
        QVERIFY_THROWS_EXCEPTION(UnknownFailure, runTask(f.remote->listMyKeys()));
    }

    // The body's members in the service's order, the label only when there is one; the
    // answer read from "data" or from the body itself.
    void registerSendsTheKeyInOrder_data()
    {
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<FakeResponse>("answer");
        const QJsonObject stored { { "fingerprint", "ab12" }, { "algorithm", "X25519" }, { "label", "Bureau" },
            { "createdAt", "2026-05-04T09:30:00Z" } };
        QTest::newRow("label, enveloped answer")
            << std::optional<QString>("Bureau")
            << QByteArray(R"({"publicKey":"PUB\nKEY","algorithm":"X25519","fingerprint":"ab12","label":"Bureau"})")
            << FakeResponse::data(stored, 201);
        QTest::newRow("no label, bare answer")
            << std::optional<QString>()
            << QByteArray(R"({"publicKey":"PUB\nKEY","algorithm":"X25519","fingerprint":"ab12"})")
            << FakeResponse::json(201, stored);
    }
    void registerSendsTheKeyInOrder()
    {
        QFETCH(std::optional<QString>, label);
        QFETCH(QByteArray, body);
        QFETCH(FakeResponse, answer);
        E2eeFixture f;
        QVERIFY(f.start());
        f.service.on("POST", "/api/v1/e2ee/keys", answer);
        const UserPublicKey key = runTask(f.remote->registerKey("ab12", label, "PUB\nKEY"));
        // Compared byte for byte, since parsing the body first would lose the order of its
        // members.
        QCOMPARE(f.service.lastRequest().body, body);
        QCOMPARE(f.service.lastRequest().header("content-type"), QByteArray("application/json"));
        // The key comes from the answer and not from the arguments: in the row without a label
        // none is sent, yet "Bureau" is expected.
        QCOMPARE(key, (UserPublicKey { "ab12", KeyAlgorithm::x25519, utc(2026, 5, 4, 9, 30), std::nullopt, "Bureau" }));
    }

    void registerWithAnEmptyAnswerReadsAnEmptyKey()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        f.service.on("POST", "/api/v1/e2ee/keys", FakeResponse::withStatus(201));
        const UserPublicKey key = runTask(f.remote->registerKey("ab12", std::nullopt, "PUB"));
        // The fingerprint that was sent does not fill the gap: an empty answer gives an empty
        // fingerprint, and the clock gives the date.
        QCOMPARE(key, (UserPublicKey { "", KeyAlgorithm::unknown, f.clock.nowUtc(), std::nullopt, std::nullopt }));
    }

    void revokeAddressesTheKeyItself()
    {
        E2eeFixture f;
        QVERIFY(f.start());
        f.registry.add(keyJson("ab/12"));
        runTask(f.remote->revokeKey("ab/12"));
        QCOMPARE(f.service.lastRequest().method, QByteArray("DELETE"));
        // The slash is sent as %2F, so the fingerprint stays one path segment. Left as it is, it
        // would address keys/ab/12.
        QCOMPARE(f.service.lastRequest().rawPath, QByteArray("/api/v1/e2ee/keys/ab%2F12"));
        // Revoking marks the key in the registry with a date and does not remove it.
        QVERIFY(f.registry.key("ab/12")->contains("revokedAt"));

        f.registry.refuseRevocations(FakeResponse::error(403, "interdit", "KEY_LOCKED"));
        try {
            runTask(f.remote->revokeKey("ab/12"));
            // Reached only if the call returns normally. A failure of another type is not caught
            // below and fails the test too.
            QFAIL("a refused revocation was reported as done");
        } catch (const ForbiddenFailure& failure) {
            QCOMPARE(failure.code(), QStringLiteral("KEY_LOCKED"));
        }
    }

    // A key without a fingerprint has no path of its own: nothing may be sent, least of
    // all a DELETE of the whole collection.
    void revokeRefusesKeysWithoutAPath_data()
    {
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("empty") << QString();
        // "." and ".." are the relative segments of a URL: once resolved, keys/. is the collection
        // and keys/.. is its parent.
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }
    void revokeRefusesKeysWithoutAPath()
    {
        QFETCH(QString, fingerprint);
        E2eeFixture f;
        QVERIFY(f.start());
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.remote->revokeKey(fingerprint)));
        // The exception alone would not show that the refusal came before the request went out.
        QVERIFY(f.service.requests().isEmpty());
    }
};

KORVANE_TEST(E2eeRemoteDatasourceTest)

#include "e2ee_remote_datasource_test.moc"
