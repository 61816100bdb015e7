/*
 * Checks how the payload of a JWT access token becomes a user, an active organisation and a
 * subscription tier. Tokens come from tokenWithClaims with the claims a case needs; the
 * access_token functions decode them, build an AuthUser or replace its tier. JwtActiveContext is
 * tested one level up, reading its token from a secure store held in memory. The two readers
 * differ on claims of the wrong kind: userFromClaims raises for several text claims, while the
 * active context treats them as absent. The mapping from permissions to a tier needs no token.
 */
#include "services/auth/access_token_claims.h"
#include "services/auth/jwt_active_context.h"
#include "core/storage/secure_token_storage.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "support/run_task.h"
#include "services/auth/subscription_tier.h"
#include "core/common/json_reader.h"
#include "support/test_registry.h"
#include "token_factory.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTest>

using namespace korvane;
using korvane::test::tokenWithClaims;

class AccessTokenClaimsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void payloadDecoding_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("three parts") << tokenWithClaims({{"sub", "u1"}}) << true;
        QTest::newRow("padding restored") << tokenWithClaims({{"sub", "ab"}}) << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("two parts") << QStringLiteral("a.eyJzdWIiOiJ1MSJ9") << false;
        // Together with the two-part row this pins the count: a good payload does not help a token
        // that has a fourth part.
        QTest::newRow("four parts") << tokenWithClaims({{"sub", "u1"}}) + ".x" << false;
        QTest::newRow("middle not base64") << QStringLiteral("a.!!!.c") << false;
        const QString notJson = QString::fromLatin1(QByteArray("hello").toBase64(QByteArray::Base64UrlEncoding));
        QTest::newRow("middle not JSON") << "a." + notJson + ".c" << false;
        // Valid JSON is not enough: the payload must be an object, and [1] parses as an array.
        const QString list = QString::fromLatin1(QByteArray("[1]").toBase64(QByteArray::Base64UrlEncoding));
        QTest::newRow("middle a list") << "a." + list + ".c" << false;
        // The \xff escape ends at the backslash that follows it, so the text holds the single byte
        // 0xFF, which never occurs in UTF-8. The JSON around it is well formed.
        const QString badUtf8 = QString::fromLatin1(QByteArray("{\"sub\":\"\xff\"}").toBase64(QByteArray::Base64UrlEncoding));
        QTest::newRow("invalid UTF-8") << "a." + badUtf8 + ".c" << false;
    }
    void payloadDecoding()
    {
        QFETCH(QString, token);
        QFETCH(bool, decodes);
        QCOMPARE(access_token::decodePayload(token).has_value(), decodes);
    }

    void userFromClaims()
    {
        const auto user = access_token::userFromClaims(tokenWithClaims({{"sub", "u1"},
            {"username", "jdupont"}, {"email", "j@x.fr"}, {"roles", QJsonArray{"TENANT_ADMIN"}},
            {"tenant_tier", "PRO"}, {"active_org_id", "org-9"}}));
        QVERIFY(user);
        QCOMPARE(user->sub, QStringLiteral("u1"));
        QCOMPARE(user->name, QStringLiteral("jdupont"));
        QCOMPARE(user->email, QStringLiteral("j@x.fr"));
        QCOMPARE(user->roles, QStringList{"TENANT_ADMIN"});
        QCOMPARE(user->tenantTier, QStringLiteral("PRO"));
        QCOMPARE(user->activeOrgId, std::optional<QString>("org-9"));
        // TENANT_ADMIN does not imply super admin; rolesClaim shows that the implication holds the
        // other way round.
        QVERIFY(user->isTenantAdmin());
        QVERIFY(!user->isSuperAdmin());
    }

    void minimalClaims()
    {
        // A JSON null counts as a missing claim, not as one of the wrong kind, which would raise.
        // With no email either, the name falls back to a fixed text.
        const auto user = access_token::userFromClaims(tokenWithClaims({{"sub", "u1"}, {"username", QJsonValue::Null}}));
        QVERIFY(user);
        QCOMPARE(user->name, QStringLiteral("Utilisateur"));
        QCOMPARE(user->email, QString());
        QVERIFY(user->roles.isEmpty());
        QCOMPARE(user->tenantTier, QStringLiteral("LIBRE"));
        QCOMPARE(user->activeOrgId, std::nullopt);

        // The email is the second choice for the name, used before the fixed text.
        const auto byEmail = access_token::userFromClaims(tokenWithClaims({{"sub", "u1"}, {"email", "e@x.fr"}}));
        QCOMPARE(byEmail->name, QStringLiteral("e@x.fr"));
        // LIBRE stands in for an absent tier claim; an empty one is kept as it is.
        const auto emptyTier = access_token::userFromClaims(tokenWithClaims({{"sub", "u1"}, {"tenant_tier", ""}}));
        QCOMPARE(emptyTier->tenantTier, QString());
    }

    void noUserWithoutTextSub()
    {
        QVERIFY(!access_token::userFromClaims(tokenWithClaims({{"sub", ""}})));
        // A numeric sub gives no user instead of raising, unlike the claims listed in
        // wrongKindOfClaimRaises.
        QVERIFY(!access_token::userFromClaims(tokenWithClaims({{"sub", 12}})));
        QVERIFY(!access_token::userFromClaims(tokenWithClaims({{"username", "x"}})));
        QVERIFY(!access_token::userFromClaims(std::nullopt));
    }

    void rolesClaim()
    {
        // When both lists are present, global_roles replaces roles; they are not merged.
        // SUPER_ADMIN alone is then enough for isTenantAdmin.
        const auto both = access_token::userFromClaims(
            tokenWithClaims({{"sub", "u"}, {"global_roles", QJsonArray{"SUPER_ADMIN"}}, {"roles", QJsonArray{"USER"}}}));
        QCOMPARE(both->roles, QStringList{"SUPER_ADMIN"});
        QVERIFY(both->isTenantAdmin());
        // Presence decides, not usability: a global_roles that is no list gives no roles at all,
        // and roles is not tried in its place.
        const auto notList = access_token::userFromClaims(
            tokenWithClaims({{"sub", "u"}, {"global_roles", "SUPER_ADMIN"}, {"roles", QJsonArray{"USER"}}}));
        QVERIFY(notList->roles.isEmpty());
        // An entry that is not text is converted rather than dropped, so the number 7 becomes "7".
        const auto texts = access_token::userFromClaims(tokenWithClaims({{"sub", "u"}, {"roles", QJsonArray{"A", 7}}}));
        QCOMPARE(texts->roles, QStringList({"A", "7"}));
    }

    void wrongKindOfClaimRaises_data()
    {
        QTest::addColumn<QString>("claim");
        QTest::newRow("username") << "username";
        QTest::newRow("email") << "email";
        QTest::newRow("tenant_tier") << "tenant_tier";
        QTest::newRow("active_org_id") << "active_org_id";
    }
    void wrongKindOfClaimRaises()
    {
        QFETCH(QString, claim);
        // The sub is valid, so reading gets as far as the claim under test, which holds the number
        // 5 instead of a text.
        const QString token = tokenWithClaims({{"sub", "u"}, {claim, 5}});
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, access_token::userFromClaims(token));
    }

    void tierFromToken()
    {
        AuthUser user;
        user.tenantTier = QStringLiteral("LIBRE");
        // The claim is copied letter for letter, so "pro" does not become "PRO".
        const AuthUser lower = access_token::withTierFromToken(user, tokenWithClaims({{"sub", "u"}, {"tenant_tier", "pro"}}));
        QCOMPARE(lower.tenantTier, QStringLiteral("pro"));
        QVERIFY(!lower.hasBusinessTier());
        // No sub is needed to replace the tier, although userFromClaims would give no user for
        // this token.
        const AuthUser business = access_token::withTierFromToken(user, tokenWithClaims({{"tenant_tier", "ZENTHAR"}}));
        QVERIFY(business.hasBusinessTier());
        // A token without tenant_tier, or one that cannot be decoded, is no error here: the result
        // equals the user passed in.
        QCOMPARE(access_token::withTierFromToken(user, tokenWithClaims({{"sub", "u"}})), user);
        QCOMPARE(access_token::withTierFromToken(user, QStringLiteral("garbage")), user);
    }

    void activeContext_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("orgId"); // empty: none
        QTest::addColumn<QString>("workspaceType");
        QTest::newRow("active org") << tokenWithClaims({{"active_org_id", "org-1"}, {"workspace_type", "PERSONAL"}})
                                    << "org-1" << "PERSONAL";
        // An empty active_org_id counts as none, and workspace_id then serves as the organisation
        // because the workspace type is ORGANIZATION. The next row has the same id with PERSONAL
        // and gets no organisation.
        QTest::newRow("empty active org, organization workspace")
            << tokenWithClaims({{"active_org_id", ""}, {"workspace_type", "ORGANIZATION"}, {"workspace_id", "ws-7"}})
            << "ws-7" << "ORGANIZATION";
        QTest::newRow("personal workspace id is no org")
            << tokenWithClaims({{"workspace_type", "PERSONAL"}, {"workspace_id", "ws-7"}}) << "" << "PERSONAL";
        QTest::newRow("claims of other kinds") << tokenWithClaims({{"active_org_id", 5}, {"workspace_type", true}}) << "" << "";
        QTest::newRow("two parts") << QStringLiteral("a.b") << "" << "";
    }
    void activeContext()
    {
        QFETCH(QString, token);
        QFETCH(QString, orgId);
        QFETCH(QString, workspaceType);
        // The token is put under the key that SecureTokenStorage reads, so the case covers the
        // whole way from stored text to claim.
        auto store = std::make_shared<InMemorySecureStore>();
        store->setValue(SecureTokenStorage::accessTokenKey, token);
        SecureTokenStorage storage(store);
        JwtActiveContext context(storage);
        // value_or folds a missing value into the empty text that the rows use for it.
        QCOMPARE(test::runTask(context.currentActiveOrgId()).value_or(QString()), orgId);
        QCOMPARE(test::runTask(context.currentWorkspaceType()).value_or(QString()), workspaceType);
    }

    void tierFromPermissions_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("tier");
        QTest::newRow("none") << QStringList{"files:read"} << "LIBRE";
        QTest::newRow("lower case") << QStringList{"tier:pro"} << "PRO";
        QTest::newRow("capitals") << QStringList{"TIER:PRO"} << "PRO";
        // Tiers have a fixed ranking in which STANDARD stands above PRO; the next row swaps the
        // list and expects the same answer.
        QTest::newRow("latest in order wins") << QStringList{"tier:pro", "tier:standard"} << "STANDARD";
        QTest::newRow("order of the list does not matter") << QStringList{"tier:standard", "tier:pro"} << "STANDARD";
        // An unknown name is skipped and does not pull the result down to LIBRE.
        QTest::newRow("unknown tier ignored") << QStringList{"tier:gold", "tier:essentiel"} << "ESSENTIEL";
        // Mixed case matches too, and the answer is in capitals: tier:Quorelle gives QUORELLE even
        // with tier:business beside it.
        QTest::newRow("business") << QStringList{"tier:Quorelle", "tier:business"} << "QUORELLE";
    }
    void tierFromPermissions()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QString, tier);
        QCOMPARE(tier::fromPermissions(permissions), tier);
    }
};

// Q_OBJECT in a .cpp file needs the .moc include after the class; without it the slots have no
// meta-object and the program does not link.
KORVANE_TEST(AccessTokenClaimsTest)

#include "access_token_claims_test.moc"
