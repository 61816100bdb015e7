/*
 * Pins how a share is read from JSON and judged afterwards: its permission, its recipients,
 * whether it is active at a given moment, and which texts pass as an email address for sharing.
 * Slots with a _data twin run once per row, with the columns fetched by name through QFETCH.
 * Unknown texts and stray list entries are tolerated, whereas the members of the wrong JSON type
 * tried here make the parse throw.
 */
#include "core/common/json_reader.h"
#include "features/sharing/domain/share.h"
#include "features/sharing/domain/share_principal_rules.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace korvane;

class SharingModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void permissionsReadFromTheWire_data()
    {
        QTest::addColumn<QJsonValue>("wire");
        QTest::addColumn<int>("expected");
        // Spaces are trimmed and case is ignored, and the wire word differs from the enumerator: "
        // owner " reads as manage.
        QTest::newRow("owner, lower case with spaces") << QJsonValue(" owner ") << int(SharePermission::manage);
        QTest::newRow("EDIT") << QJsonValue("EDIT") << int(SharePermission::edit);
        QTest::newRow("comment") << QJsonValue("comment") << int(SharePermission::comment);
        QTest::newRow("VIEW") << QJsonValue("VIEW") << int(SharePermission::view);
        // An unknown word and a missing member both fall back to view instead of failing the
        // parse.
        QTest::newRow("outside the table") << QJsonValue("SUPERUSER") << int(SharePermission::view);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << int(SharePermission::view);
    }
    void permissionsReadFromTheWire()
    {
        QFETCH(QJsonValue, wire);
        QFETCH(int, expected);
        QJsonObject object { { "id", "s" } };
        // The Undefined row stands for a missing member, so the key is left out of the object.
        if (!wire.isUndefined())
            object.insert("permission", wire);
        QCOMPARE(int(Share::fromJson(object).permission), expected);
    }

    void aFlatShareIsItsOwnRecipient_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("principalName");
        QTest::newRow("named") << "Equipe Lyon" << "Equipe Lyon";
        // With an empty name, principalName() falls back to the principalId, so the recipient
        // still has something to show.
        QTest::newRow("empty name: the id") << "" << "g-42";
    }
    void aFlatShareIsItsOwnRecipient()
    {
        QFETCH(QString, name);
        QFETCH(QString, principalName);
        const Share share = Share::fromJson(
            { { "id", "s1" }, { "principalType", "GROUP" }, { "principalId", "g-42" }, { "name", name } });
        QCOMPARE(share.recipients.size(), 1);
        QCOMPARE(share.principalType(), SharePrincipalType::group);
        QCOMPARE(share.principalName(), principalName);
        QVERIFY(share.hasResolvableRecipient());
    }

    void recipientsListWinsOverTheFlatForm()
    {
        // The flat members name group g and the list names user u1. Only u1 may remain: the flat
        // form is ignored, and the entry that is a string is skipped without an error.
        const QJsonObject object { { "id", "s1" }, { "principalType", "GROUP" }, { "principalId", "g" },
            { "recipients",
                QJsonArray { QJsonObject { { "principalType", "user" }, { "principalId", "u1" },
                                 { "displayName", "Ana" } },
                    "not an object" } } };
        const Share share = Share::fromJson(object);
        QCOMPARE(share.recipients.size(), 1);
        QCOMPARE(share.principalId(), QStringLiteral("u1"));
        QCOMPARE(share.principalName(), QStringLiteral("Ana"));
    }

    void atomicPermissionsKeepKnownTexts()
    {
        // Four entries give two permissions: "read" matches despite its case, while the number 7
        // and the unknown "FLY" are dropped.
        const Share share = Share::fromJson(
            { { "id", "s" }, { "permissions", QJsonArray { "read", 7, "FLY", "SHARE" } } });
        QCOMPARE(share.permissions, (QSet<AtomicPermission> { AtomicPermission::read, AtomicPermission::share }));
    }

    void activeOnAnInjectedNow_data()
    {
        QTest::addColumn<QJsonObject>("share");
        QTest::addColumn<bool>("active");
        QTest::newRow("explicitly inactive") << QJsonObject { { "active", false } } << false;
        // An explicit active flag decides before the dates do, so a past expiry does not count
        // here.
        QTest::newRow("explicitly active, past expiry")
            << QJsonObject { { "active", true }, { "expiresAt", "2026-06-01T07:59:59Z" } } << true;
        QTest::newRow("expired one second ago") << QJsonObject { { "expiresAt", "2026-06-01T07:59:59Z" } } << false;
        QTest::newRow("expires in one second") << QJsonObject { { "expiresAt", "2026-06-01T08:00:01Z" } } << true;
        // The expiry moment itself is already outside: at 08:00:00 the share would need a later
        // expiresAt to be active.
        QTest::newRow("expires now") << QJsonObject { { "expiresAt", "2026-06-01T08:00:00Z" } } << false;
        QTest::newRow("revoked") << QJsonObject { { "revokedAt", "2026-05-01T08:00:00Z" } } << false;
        QTest::newRow("nothing said") << QJsonObject {} << true;
    }
    void activeOnAnInjectedNow()
    {
        QFETCH(QJsonObject, share);
        QFETCH(bool, active);
        const QDateTime now(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        QCOMPARE(Share::fromJson(share).isActive(now), active);
    }

    // Half a share must never be shown or acted on.
    void aMistypedMemberFailsTheWholeShare_data()
    {
        QTest::addColumn<QJsonObject>("share");
        // These rows have a known key with the wrong type. A missing key is accepted, as the empty
        // object in activeOnAnInjectedNow shows.
        QTest::newRow("number for the id") << QJsonObject { { "id", 12 } };
        QTest::newRow("text for disableDownload") << QJsonObject { { "disableDownload", "yes" } };
        QTest::newRow("number for a recipient's id")
            << QJsonObject { { "recipients", QJsonArray { QJsonObject { { "principalId", 3 } } } } };
        QTest::newRow("list for the note") << QJsonObject { { "note", QJsonArray {} } };
    }
    void aMistypedMemberFailsTheWholeShare()
    {
        QFETCH(QJsonObject, share);
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, Share::fromJson(share));
    }

    void shareEmails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Only the surrounding spaces are forgiven; the rows below show that a space or line break
        // inside the text is refused.
        QTest::newRow("dot and plus, hyphen in domain, spaces around")
            << "  jean.dupont+ext@mon-partenaire.fr  " << true;
        QTest::newRow("no dot after the at sign") << "jean@localhost" << false;
        QTest::newRow("space in the local part") << "jean dupont@exemple.fr" << false;
        QTest::newRow("space after the domain, then more") << "jean@exemple.fr x" << false;
        QTest::newRow("accented letter") << "rené@exemple.fr" << false;
        QTest::newRow("two at signs") << "a@b@exemple.fr" << false;
        QTest::newRow("line break inside") << "a@exemple.fr\nb@exemple.fr" << false;
    }
    void shareEmails()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(isShareEmail(text), accepted);
    }
};

KORVANE_TEST(SharingModelTest)

#include "sharing_model_test.moc"
