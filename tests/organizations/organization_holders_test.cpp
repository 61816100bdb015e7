/*
 * Drives the three state holders (members, invitations and the acceptance of an invitation)
 * through the real repository and client against a fake service. A test starts an OrgFixture,
 * builds a holder on its repository, runs the holder's coroutines with runTask and then looks at
 * the state left behind, at the returned failure and at the requests sent. Where the traffic of a
 * change matters, the log is cleared after the first load, so that what remains belongs to the
 * change. The last test checks the row permissions, a plain function that needs no service.
 */
#include "features/organizations/application/invitation_acceptance_cubit.h"
#include "features/organizations/application/org_invitations_cubit.h"
#include "features/organizations/application/org_members_cubit.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "features/organizations/data/organization_repository_impl.h"
#include "features/organizations/domain/org_member_permissions.h"
#include "services/network/http_client.h"
#include "support/fake_organizations.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

// Both types have to be known to the meta-type system at global scope before a test column can
// carry them.
Q_DECLARE_METATYPE(std::optional<OrgRole>)
Q_DECLARE_METATYPE(OrgRole)

namespace {

const QString kOrg = QStringLiteral("org-1");
// The pattern used both to register answers and to look up logged requests; ":org" stands for the
// id segment.
const QString kMembersPath = QStringLiteral("/api/v1/organizations/:org/members");

// The client stack plus an in-memory organization. Members are declared in order of dependency, so
// the service is destroyed last.
struct OrgFixture {
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeOrganizations> fake;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<OrganizationRemoteDatasource> remote;
    std::unique_ptr<OrganizationRepositoryImpl> repository;

    // Seeds three members in a fixed order, which the tests compare against; "u-me" is the
    // signed-in user and an administrator. On false nothing else has been built.
    bool start()
    {
        if (!service.start())
            return false;
        fake = std::make_unique<FakeOrganizations>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<OrganizationRemoteDatasource>(*client);
        repository = std::make_unique<OrganizationRepositoryImpl>(*remote);
        fake->addMember(kOrg, QStringLiteral("u-owner"), QStringLiteral("OWNER"), QStringLiteral("Olga"));
        fake->addMember(kOrg, QStringLiteral("u-me"), QStringLiteral("ADMIN"), QStringLiteral("Moi"));
        fake->addMember(kOrg, QStringLiteral("u-3"), QStringLiteral("MEMBER"), QStringLiteral("Trois"));
        return true;
    }
};

// Gives an empty list in any state but OrgMembersLoaded, so comparing it with a filled list also
// proves that the list is loaded.
QStringList idsOf(const OrgMembersCubit& cubit)
{
    QStringList ids;
    if (const auto* loaded = cubit.as<OrgMembersLoaded>()) {
        for (const OrgMember& member : loaded->members)
            ids.append(member.userId);
    }
    return ids;
}

} // namespace

// The members, invitations and acceptance holders over the fake service.
class OrganizationHoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Changes update the shown list from the acknowledgement: no reload.
    void mutationsUpdateTheListLocally()
    {
        OrgFixture org;
        QVERIFY(org.start());
        OrgMembersCubit cubit(*org.repository, kOrg, QStringLiteral("u-me"));
        runTask(cubit.load());
        QCOMPARE(idsOf(cubit), (QStringList { "u-owner", "u-me", "u-3" }));
        // Drops the reading done by load(), so the later check on GET requests sees those caused
        // by the changes alone.
        org.service.clearLog();

        // An empty optional is the success value of the changes: they hand a failure back instead
        // of throwing it.
        QCOMPARE(runTask(cubit.removeMember(QStringLiteral("u-3"))), std::nullopt);
        QCOMPARE(runTask(cubit.changeRole(QStringLiteral("u-owner"), OrgRole::viewer)), std::nullopt);
        QCOMPARE(idsOf(cubit), (QStringList { "u-owner", "u-me" }));
        QCOMPARE(cubit.as<OrgMembersLoaded>()->members.first().role, OrgRole::viewer);
        // The row takes its new role but keeps the name resolved at load time.
        QCOMPARE(cubit.as<OrgMembersLoaded>()->members.first().displayName, QStringLiteral("Olga"));
        QVERIFY(org.service.requestsTo("GET", kMembersPath).isEmpty());

        // Leaving removes the row of the user id given to the constructor, "u-me", and no other.
        QCOMPARE(runTask(cubit.leave()), std::nullopt);
        QCOMPARE(idsOf(cubit), (QStringList { "u-owner" }));
        QVERIFY(!cubit.as<OrgMembersLoaded>()->mutating);
    }

    void refusedChangeKeepsTheList()
    {
        OrgFixture org;
        QVERIFY(org.start());
        OrgMembersCubit cubit(*org.repository, kOrg, QStringLiteral("u-me"));
        runTask(cubit.load());
        // A copy of the whole state, so the comparison after the refusal covers the rows and the
        // mutating flag together.
        const OrgMembersState before = cubit.state();
        org.fake->refuseNextChange(FakeResponse::error(403, QStringLiteral("Interdit"), QStringLiteral("FORBIDDEN")));
        // Attached after the load, so it counts the state changes of the refused change alone.
        QSignalSpy changes(&cubit, &StateHolderBase::stateChanged);
        const std::optional<Failure> failure = runTask(cubit.changeRole(QStringLiteral("u-3"), OrgRole::admin));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Forbidden);
        QCOMPARE(cubit.state(), before);
        QCOMPARE(changes.size(), 2); // mutating on, then off
    }

    // Left while the list was still loading: the list is read again once the service
    // accepted, and the older answer (with the user's own row) is dropped.
    void leavingWhileLoadingReloads()
    {
        OrgFixture org;
        QVERIFY(org.start());
        const QJsonArray before = org.fake->members(kOrg);
        // An answer with the rows as they stand before leaving, kept back by the service until
        // releaseHeld() lets it go.
        org.service.on("GET", kMembersPath, FakeResponse::json(200, QJsonObject { { "data", before } }).holdAfter(1));
        // Must exist before load() sends the request, or the signal could pass unseen.
        QSignalSpy held(&org.service, &FakeService::responseHeld);
        OrgMembersCubit cubit(*org.repository, kOrg, QStringLiteral("u-me"));
        bool firstDone = false;
        QCoro::Task<> first = cubit.load();
        // The task and the flag are passed as parameters because a coroutine keeps its parameters
        // in its own frame, while captures would die with the temporary lambda.
        auto watcher = [](QCoro::Task<> task, bool* done) -> QCoro::Task<> {
            co_await std::move(task);
            *done = true;
        }(std::move(first), &firstDone);
        // No event loop has run yet: a QCoro task starts at once and runs up to its first
        // suspension, so the loading state is already set.
        QVERIFY(cubit.is<OrgMembersLoading>());
        // The request must have reached the service before the routes are cleared, otherwise it
        // would be answered by the new ones.
        QVERIFY(held.wait());
        // From here on a new reading gets the second fake, which has no "u-3"; the held answer
        // still carries the three older rows.
        org.service.clearRoutes();
        FakeOrganizations after(org.service);
        after.addMember(kOrg, QStringLiteral("u-owner"), QStringLiteral("OWNER"));
        after.addMember(kOrg, QStringLiteral("u-me"), QStringLiteral("ADMIN"));

        QCOMPARE(runTask(cubit.leave()), std::nullopt);
        QCOMPARE(idsOf(cubit), (QStringList { "u-owner" }));
        // Exactly one answer was still waiting: the first reading, now older than the one leave()
        // made.
        QCOMPARE(org.service.releaseHeld(), 1);
        // The late answer has to be fully handled before the list is compared again, or the check
        // would pass merely because nothing had arrived.
        QVERIFY(waitUntil([&] { return firstDone; }));
        QCOMPARE(idsOf(cubit), (QStringList { "u-owner" }));
    }

    void invitationListsTheTypedAddress()
    {
        OrgFixture org;
        QVERIFY(org.start());
        // The answer leaves the e-mail address out on purpose: the outcome must hand it on as
        // received, with an empty address, while the listed row gets the address that was typed.
        org.service.on("POST", QStringLiteral("/api/v1/organizations/:org/invitations"),
            FakeResponse::data(QJsonObject { { "id", "i9" }, { "role", "MEMBER" } }, 201));
        OrgInvitationsCubit cubit(*org.repository, kOrg);
        const InviteOutcome outcome = runTask(cubit.invite(QStringLiteral("zoe@example.org"), OrgRole::member));
        QVERIFY(outcome.invitation && !outcome.failure);
        QCOMPARE(outcome.invitation->invitedEmail, QString());
        const auto* loaded = cubit.as<OrgInvitationsLoaded>();
        QVERIFY(loaded);
        QCOMPARE(loaded->invitations.first().invitedEmail, QStringLiteral("zoe@example.org"));
        QVERIFY(!loaded->mutating);
    }

    void unusableTokensSendNothing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("  ");
        // A dot or two dots would be taken as steps in the request path, so they are refused like
        // a blank token.
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void unusableTokensSendNothing()
    {
        QFETCH(QString, token);
        OrgFixture org;
        QVERIFY(org.start());
        InvitationAcceptanceCubit cubit(*org.repository, token);
        runTask(cubit.load());
        const auto* failed = cubit.as<InvitationFailed>();
        QVERIFY(failed);
        QCOMPARE(failed->failure.message(), QStringLiteral("Lien d'invitation incomplet : aucun jeton fourni."));
        // Accepting after the failed load must do nothing; the empty log below covers both calls.
        runTask(cubit.accept());
        QVERIFY(org.service.requests().isEmpty());
    }

    void acceptanceConfirmsMembership_data()
    {
        QTest::addColumn<bool>("withOrganization");
        QTest::newRow("organization returned") << true;
        QTest::newRow("no organization id") << false;
    }

    void acceptanceConfirmsMembership()
    {
        QFETCH(bool, withOrganization);
        OrgFixture org;
        QVERIFY(org.start());
        QJsonObject accepted { { "id", "i1" }, { "role", "VIEWER" }, { "status", "ACCEPTED" } };
        if (withOrganization)
            accepted.insert(QStringLiteral("organizationId"), QStringLiteral("org-9"));
        // The name stands in the preview and not in the accepted answer, so the "Acme" found after
        // acceptance was carried over from the preview.
        org.fake->addInvitation(QStringLiteral("tok"), QJsonObject { { "orgName", "Acme" }, { "role", "VIEWER" } }, accepted);
        InvitationAcceptanceCubit cubit(*org.repository, QStringLiteral("tok"));
        runTask(cubit.load());
        QCOMPARE(cubit.as<InvitationReady>()->preview.orgName, QStringLiteral("Acme"));
        runTask(cubit.accept());
        const auto* done = cubit.as<InvitationAccepted>();
        QVERIFY(done);
        QCOMPARE(done->organizationName, QStringLiteral("Acme"));
        QCOMPARE(done->role, OrgRole::viewer);
        QCOMPARE(done->membershipConfirmed, withOrganization);
        // With an organization id, the membership is confirmed by one reading of the user's own
        // organizations. Without an id there is nothing to look for: no request goes out and the
        // acceptance still succeeds, unconfirmed.
        QCOMPARE(org.service.requestsTo("GET", QStringLiteral("/api/v1/me/organizations")).size(), withOrganization ? 1 : 0);
    }

    void refusedAcceptanceKeepsThePreview()
    {
        OrgFixture org;
        QVERIFY(org.start());
        org.fake->addInvitation(QStringLiteral("tok"), QJsonObject { { "orgName", "Acme" }, { "role", "MEMBER" } }, {});
        org.fake->refuseNextChange(FakeResponse::error(410, QStringLiteral("gone")));
        InvitationAcceptanceCubit cubit(*org.repository, QStringLiteral("tok"));
        runTask(cubit.load());
        runTask(cubit.accept());
        const auto* failed = cubit.as<InvitationFailed>();
        QVERIFY(failed);
        QCOMPARE(failed->failure.kind(), FailureKind::Gone);
        // The failed state carries the preview along, so the name of the organization can still be
        // shown next to the failure.
        QCOMPARE(failed->preview->orgName, QStringLiteral("Acme"));
    }

    // Every role on every row for a manager; nothing for anyone else, nor without a role.
    void permissions_data()
    {
        // roles is the number of roles the row offers; exclude says whether the row may be
        // removed. The exclusion is the one thing a manager loses on their own row.
        QTest::addColumn<std::optional<OrgRole>>("viewer");
        QTest::addColumn<bool>("ownRow");
        QTest::addColumn<int>("roles");
        QTest::addColumn<bool>("exclude");
        const std::optional<OrgRole> owner = OrgRole::owner;
        const std::optional<OrgRole> admin = OrgRole::admin;
        QTest::newRow("owner on another row") << owner << false << 4 << true;
        QTest::newRow("owner's own row") << owner << true << 4 << false;
        QTest::newRow("admin on another row") << admin << false << 4 << true;
        QTest::newRow("admin's own row") << admin << true << 4 << false;
        QTest::newRow("member") << std::optional<OrgRole>(OrgRole::member) << false << 0 << false;
        QTest::newRow("viewer") << std::optional<OrgRole>(OrgRole::viewer) << false << 0 << false;
        QTest::newRow("no role") << std::optional<OrgRole>() << false << 0 << false;
    }

    void permissions()
    {
        QFETCH(std::optional<OrgRole>, viewer);
        QFETCH(bool, ownRow);
        const MemberRowActions actions = memberRowActions(viewer, ownRow);
        // The cast gives both sides the type of the column, int, which QTEST needs to compare
        // them.
        QTEST(int(actions.assignableRoles.size()), "roles");
        QTEST(actions.exclude, "exclude");
    }
};

KORVANE_TEST(OrganizationHoldersTest)
#include "organization_holders_test.moc"
