/*
 * Exercises the organization data layer, from the JSON readers up to the repository, against a
 * local fake HTTP service. The link, short id and object readers are called directly; the other
 * tests start an OrgClient, register answers on its service, run a datasource or repository
 * coroutine to its end with runTask, then compare both the result and the requests the service
 * recorded. An answer has to be registered before the call that needs it, and registering the same
 * path again replaces the earlier answer. Table-driven tests take their rows from the slot with
 * the same name and a _data suffix, so column names must agree between the two.
 */
#include "core/common/json_reader.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "features/organizations/data/organization_repository_impl.h"
#include "features/organizations/domain/invitation_url.h"
#include "features/organizations/domain/short_principal_id.h"
#include "services/network/http_client.h"
#include "shared_models/failure.h"
#include "support/fake_organizations.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

// Test columns are stored by meta-type, so this optional has to be declared, at global scope and
// ahead of the addColumn call that uses it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Text that does not parse, or is not an object, gives an empty object without any error: a typo
// in a literal shows up as a missing field in the reader under test.
QJsonObject orgJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The real client stack on top of the fake service. The members stand in order of dependency, so
// destruction takes the repository, the datasource and the client down before the service they
// were built on.
struct OrgClient {
    FakeService service { FakeService::Tls };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<OrganizationRemoteDatasource> remote;
    std::unique_ptr<OrganizationRepositoryImpl> repository;

    // On false the three pointers are still null, so a test must check the result before it
    // touches them. The base URL is read once the service is up.
    bool start()
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<OrganizationRemoteDatasource>(*client);
        repository = std::make_unique<OrganizationRepositoryImpl>(*remote);
        return true;
    }
};

QJsonObject memberJson(const QString& userId)
{
    return QJsonObject { { QStringLiteral("userId"), userId }, { QStringLiteral("role"), QStringLiteral("MEMBER") } };
}

} // namespace

// The organization endpoints: paging, identities, own role, invitations and their link.
class OrganizationDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What an invitee may paste: the link (any host, trailing slash or query kept out),
    // or the bare token; anything else holds no invitation.
    void invitationTokenFromWhatIsPasted_data()
    {
        // The expected token is an optional, which keeps "no invitation" apart from an empty
        // token.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("token");
        const std::optional<QString> none;
        // Holds the four punctuation marks a URL leaves unescaped (hyphen, underscore, dot and
        // tilde), so none of them may cut the token short.
        const std::optional<QString> tok(QStringLiteral("Ab-12_x.y~z"));
        QTest::newRow("link") << "https://share.example.com/invitations/Ab-12_x.y~z" << tok;
        QTest::newRow("link with spaces, slash and query") << "  https://share.example.com/invitations/Ab-12_x.y~z/?utm=1 "
                                                          << tok;
        QTest::newRow("bare token") << " Ab-12_x.y~z " << tok;
        QTest::newRow("empty") << "   " << none;
        // A link to another kind of page must not fall through to the bare token case.
        QTest::newRow("public link") << "https://share.example.com/p/abc" << none;
        QTest::newRow("nothing after invitations") << "https://share.example.com/invitations/" << none;
        QTest::newRow("deeper path") << "https://share.example.com/invitations/abc/accept" << none;
        // Two dots are made of characters a token may hold, but as a path segment they mean the
        // parent, so they are turned down.
        QTest::newRow("dot dot") << "https://share.example.com/invitations/.." << none;
        // The inner space rules this out as a bare token, while the outer spaces of the "bare
        // token" row are merely trimmed.
        QTest::newRow("words") << "mon invitation" << none;
    }

    void invitationTokenFromWhatIsPasted()
    {
        QFETCH(QString, typed);
        QTEST(InvitationUrl::tokenFrom(typed), "token");
    }

    void objectReaders()
    {
        // Padding and letter case are forgiven: " u1 " reads as "u1" and " owner " as
        // OrgRole::owner.
        const std::optional<OrgMember> owner = OrgMember::tryFromJson(orgJson(R"({"userId":" u1 ","role":" owner "})"));
        QVERIFY(owner);
        QCOMPARE(owner->userId, QStringLiteral("u1"));
        QCOMPARE(owner->role, OrgRole::owner);
        // An unknown role or a missing id gives no member, without an exception.
        QVERIFY(!OrgMember::tryFromJson(orgJson(R"({"userId":"u1","role":"GUEST"})")));
        QVERIFY(!OrgMember::tryFromJson(orgJson(R"({"role":"ADMIN"})")));
        // A value of the wrong JSON type is another matter: the number 7 as userId throws instead
        // of giving an empty result.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, OrgMember::tryFromJson(orgJson(R"({"userId":7,"role":"ADMIN"})")));

        // Three defaults in one object: the absent status reads as PENDING, the blank token as
        // none, and the numeric organizationId as none, where a numeric userId throws above.
        const std::optional<OrgInvitation> invitation
            = OrgInvitation::tryFromJson(orgJson(R"({"id":"i1","role":"VIEWER","inviteToken":"   ","organizationId":3})"));
        QVERIFY(invitation);
        QCOMPARE(invitation->status, QStringLiteral("PENDING"));
        QCOMPARE(invitation->inviteToken, std::nullopt);
        QCOMPARE(invitation->organizationId, std::nullopt);

        // The current time is handed in, so the expiry checks do not depend on the machine's date.
        // A preview without expiresAt does not expire; one dated a day before this instant has.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-05-10T12:00:00Z"), Qt::ISODate);
        const std::optional<InvitationPreview> unnamed = InvitationPreview::tryFromJson(orgJson(R"({"role":"MEMBER"})"));
        QCOMPARE(unnamed->orgName, QStringLiteral("Organisation inconnue"));
        QVERIFY(!unnamed->isExpired(now));
        const std::optional<InvitationPreview> old
            = InvitationPreview::tryFromJson(orgJson(R"({"role":"MEMBER","expiresAt":"2026-05-09T12:00:00Z"})"));
        QVERIFY(old->isExpired(now));
        // The role is what a preview cannot do without; a missing name merely gets the placeholder
        // checked above.
        QVERIFY(!InvitationPreview::tryFromJson(orgJson(R"({"orgName":"Acme"})")));
    }

    void userSummaries_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("name");
        QTest::newRow("first name padded, no last name") << QByteArray(R"({"id":"u","firstName":"  Awa "})") << "Awa";
        QTest::newRow("both names") << QByteArray(R"({"id":"u","firstName":"Awa","lastName":"Diallo"})") << "Awa Diallo";
        QTest::newRow("user name only") << QByteArray(R"({"id":"u","firstName":" ","username":" awa.d "})") << "awa.d";
        // An empty expected name stands for "no display name" in this table.
        QTest::newRow("nothing") << QByteArray(R"({"id":"u","email":" "})") << QString();
    }

    void userSummaries()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, name);
        const ResolvedIdentity identity = ResolvedIdentity::fromUserSummary(orgJson(summary.constData()));
        QCOMPARE(identity.displayName.value_or(QString()), name);
        // The comparison above merges a missing name with an empty one; this one tells them apart,
        // so an identity holding an empty string would fail here.
        QCOMPARE(identity.displayName.has_value(), !name.isEmpty());
        // Holds for the whole table: three rows have no email and the last has a blank one, which
        // must read as none too.
        QCOMPARE(identity.email, std::nullopt);
    }

    void memberPaging_data()
    {
        // emptyFromPage is the first page answered without members, 0 meaning that there is none;
        // requests is the number of pages that should be asked for.
        QTest::addColumn<int>("announcedPages");
        QTest::addColumn<bool>("withPagination");
        QTest::addColumn<int>("emptyFromPage");
        QTest::addColumn<int>("requests");
        QTest::newRow("three pages") << 3 << true << 0 << 3;
        // The cap bounds a listing whatever the service announces: twenty pages of size 100 ask
        // for 2000 members at most.
        QTest::newRow("fifty announced stops at twenty") << 50 << true << 0 << 20;
        // Without a pagination object the first page counts as the whole list; the 5 is not sent
        // at all.
        QTest::newRow("no pagination") << 5 << false << 0 << 1;
        // Pages 1 and 2 carry one member each and page 3 none: three requests and two members,
        // although ten pages were announced.
        QTest::newRow("an empty page ends it") << 10 << true << 3 << 3;
    }

    void memberPaging()
    {
        QFETCH(int, announcedPages);
        QFETCH(bool, withPagination);
        QFETCH(int, emptyFromPage);
        QFETCH(int, requests);
        OrgClient org;
        QVERIFY(org.start());
        // The handler reads the fetched values by reference. They are declared before org, so they
        // outlive the service that keeps the handler.
        org.service.on("GET", QStringLiteral("/api/v1/organizations/:org/members"), [&](const RecordedRequest& r) {
            const int page = r.queryItem(QStringLiteral("page")).toInt();
            QJsonObject body;
            QJsonArray data;
            if (emptyFromPage == 0 || page < emptyFromPage)
                data.append(memberJson(QStringLiteral("u%1").arg(page)));
            body.insert(QStringLiteral("data"), data);
            if (withPagination)
                body.insert(QStringLiteral("pagination"), QJsonObject { { QStringLiteral("totalPages"), announcedPages } });
            return FakeResponse::json(200, body);
        });
        // Called on the datasource, below the repository, which would add the resolution of names
        // to the traffic.
        const QList<OrgMember> members = runTask(org.remote->listMembers(QStringLiteral("org-1")));
        const QList<RecordedRequest> sent = org.service.requestsTo("GET", QStringLiteral("/api/v1/organizations/:org/members"));
        QCOMPARE(sent.size(), requests);
        // Pages are numbered from 1 and asked for in order, without a gap or a repeat.
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent.at(i).queryItem(QStringLiteral("page")), QString::number(i + 1));
            QCOMPARE(sent.at(i).queryItem(QStringLiteral("size")), QStringLiteral("100"));
        }
        // One member comes per filled page: 3 - 1 = 2 when page 3 is empty, otherwise as many as
        // there were requests.
        QCOMPARE(members.size(), emptyFromPage ? emptyFromPage - 1 : requests);
    }

    // Names come from one resolution request; without it the members still come, by id.
    void identitiesAreResolvedOrLeftOut()
    {
        OrgClient org;
        QVERIFY(org.start());
        FakeOrganizations fake(org.service);
        fake.addMember(QStringLiteral("org-1"), QStringLiteral("u1"), QStringLiteral("OWNER"), QStringLiteral("Awa"),
            QString(), QStringLiteral("awa@example.org"));
        // Added without a name: the row must stay in the result with no displayName rather than be
        // dropped.
        fake.addMember(QStringLiteral("org-1"), QStringLiteral("u2"), QStringLiteral("member"));
        const QList<OrgMember> named = runTask(org.repository->listMembers(QStringLiteral("org-1")));
        QCOMPARE(named.size(), 2);
        QCOMPARE(named.at(0).displayName, QStringLiteral("Awa"));
        QCOMPARE(named.at(0).email, QStringLiteral("awa@example.org"));
        QCOMPARE(named.at(1).displayName, std::nullopt);
        const QList<RecordedRequest> resolved = org.service.requestsTo("POST", QStringLiteral("/api/v1/users/resolve"));
        QCOMPARE(resolved.size(), 1);
        // Both ids travel in a single request, in the order of the member list.
        QCOMPARE(resolved.first().jsonObject().value(u"ids").toArray(), (QJsonArray { "u1", "u2" }));

        // Takes the place of the fake's own answer: resolution now fails while the member list
        // goes on working. The role survives below because it comes from the member row.
        org.service.on("POST", QStringLiteral("/api/v1/users/resolve"), FakeResponse::error(500, QStringLiteral("boom")));
        const QList<OrgMember> bare = runTask(org.repository->listMembers(QStringLiteral("org-1")));
        QCOMPARE(bare.size(), 2);
        QCOMPARE(bare.at(0).displayName, std::nullopt);
        QCOMPARE(bare.at(0).role, OrgRole::owner);

        // The two listings above have already logged resolutions, so the log is emptied before
        // checking that a list without members asks for none.
        org.service.clearLog();
        QVERIFY(runTask(org.repository->listMembers(QStringLiteral("org-empty"))).isEmpty());
        QVERIFY(org.service.requestsTo("POST", QStringLiteral("/api/v1/users/resolve")).isEmpty());
    }

    // The id "ABC-DEF" finds the membership stored as "abc-def", and the lower-case role is read
    // too. An organization with a blank role and one that is not in the list both give no role,
    // not a failure.
    void ownRoleIgnoresLetterCase()
    {
        OrgClient org;
        QVERIFY(org.start());
        FakeOrganizations fake(org.service);
        fake.setMembership(QStringLiteral("abc-def"), QStringLiteral("admin"));
        fake.setMembership(QStringLiteral("ghi"), QString());
        QCOMPARE(runTask(org.repository->myRole(QStringLiteral("ABC-DEF"))), std::optional<OrgRole>(OrgRole::admin));
        QCOMPARE(runTask(org.repository->myRole(QStringLiteral("ghi"))), std::nullopt);
        QCOMPARE(runTask(org.repository->myRole(QStringLiteral("other"))), std::nullopt);
        QCOMPARE(org.service.lastRequest().queryItem(QStringLiteral("size")), QStringLiteral("100"));
    }

    // The invitation sits under "data.invitation"; an answer without id or role fails.
    void invitationIsUnwrapped()
    {
        OrgClient org;
        QVERIFY(org.start());
        FakeOrganizations fake(org.service);
        const OrgInvitation created
            = runTask(org.repository->invite(QStringLiteral("org-1"), QStringLiteral("a@b.fr"), OrgRole::viewer));
        QCOMPARE(created.id, QStringLiteral("inv-1"));
        QCOMPARE(created.role, OrgRole::viewer);
        QCOMPARE(created.inviteToken, QStringLiteral("invite-token-1"));
        // The whole body is compared, so an extra field would fail as well; the role goes out in
        // upper case.
        QCOMPARE(org.service.lastRequest().jsonObject(),
            (QJsonObject { { "email", "a@b.fr" }, { "role", "VIEWER" } }));

        // Has the right envelope and a role but no id, which is enough to make the answer
        // unusable.
        org.service.on("POST", QStringLiteral("/api/v1/organizations/:org/invitations"),
            FakeResponse::data(QJsonObject { { "invitation", QJsonObject { { "role", "VIEWER" } } } }));
        try {
            runTask(org.repository->invite(QStringLiteral("org-1"), QStringLiteral("a@b.fr"), OrgRole::viewer));
            QFAIL("an invitation without id was accepted");
        } catch (const ValidationFailure& failure) {
            QVERIFY(failure.message().startsWith(QStringLiteral("Réponse d'invitation illisible")));
        }
    }

    // The kinds the acceptance page tells apart arrive as their own subclasses.
    void statusesArriveAsTheirKinds()
    {
        OrgClient org;
        QVERIFY(org.start());
        org.service.on("GET", QStringLiteral("/api/v1/invitations/by-token/:token"),
            FakeResponse::error(403, QStringLiteral("mismatch"), QStringLiteral("INVITATION_EMAIL_MISMATCH")));
        try {
            runTask(org.repository->previewInvitation(QStringLiteral("a b/c")));
            QFAIL("no failure");
        } catch (const ForbiddenFailure& failure) {
            QCOMPARE(failure.code(), QStringLiteral("INVITATION_EMAIL_MISMATCH"));
        }
        // The raw path is checked because a decoded one would hide the escaping: the slash inside
        // the token must become %2F, or it would split the token into two segments.
        QCOMPARE(org.service.lastRequest().rawPath, QByteArray("/api/v1/invitations/by-token/a%20b%2Fc"));
    }

    void links_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("link");
        QTest::newRow("trailing slash") << "https://share.example/" << "t1" << "https://share.example/invitations/t1";
        // The token is escaped for the link the same way as for the request path.
        QTest::newRow("space and slash") << "https://share.example" << "a b/c"
                                         << "https://share.example/invitations/a%20b%2Fc";
    }

    void links()
    {
        QFETCH(QString, base);
        QFETCH(QString, token);
        QTEST(InvitationUrl::forToken(base, token), "link");
    }

    void shortIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shown");
        // Twelve characters is the longest id shown whole. From thirteen on, the first eight and
        // the last four are kept around an ellipsis: "abcdefghijklm" loses only its "i".
        QTest::newRow("12 characters whole") << "abcdefghijkl" << "abcdefghijkl";
        QTest::newRow("13 characters cut") << "abcdefghijklm" << "abcdefgh…jklm";
        QTest::newRow("uuid") << "0f8fad5b-d9cb-469f-a165-70867728950e" << "0f8fad5b…950e";
    }

    void shortIds()
    {
        QFETCH(QString, id);
        QTEST(shortPrincipalId(id), "shown");
    }
};

// The class sits in a .cpp file, so its generated meta-object code has to be included after it, as
// the last line does.
KORVANE_TEST(OrganizationDataTest)
#include "organization_data_test.moc"
