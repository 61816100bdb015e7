/*
 * Runs the group list, detail and members holders through the repository against the fake service,
 * then compares their states, their change signals and the requests recorded. A test seeds its own
 * fixture, builds a holder on it and drives the holder's coroutines to the end with runTask. A
 * change gives back an empty optional when it has nothing to report and a Failure when the service
 * refused it.
 */
#include "features/groups/application/group_detail_cubit.h"
#include "features/groups/application/group_list_cubit.h"
#include "features/groups/application/group_members_cubit.h"
#include "groups_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Keeps the order of the state, so a comparison checks the sorting too. A state that is not loaded
// gives an empty list, just as a loaded one without groups does.
QStringList namesOf(const GroupListCubit& cubit)
{
    QStringList names;
    if (const auto* loaded = cubit.as<GroupListLoaded>()) {
        for (const OrgGroup& group : loaded->groups)
            names.append(group.name);
    }
    return names;
}

// Ids in the order of the state, which shows where a new member lands; empty when the members are
// not loaded.
QStringList memberIdsOf(const GroupMembersCubit& cubit)
{
    QStringList ids;
    if (const auto* loaded = cubit.as<GroupMembersLoaded>()) {
        for (const GroupMember& member : loaded->members)
            ids.append(member.id);
    }
    return ids;
}

// Also false when nothing is loaded, so the tests that expect false check the names as well.
bool listIsMutating(const GroupListCubit& cubit)
{
    const auto* loaded = cubit.as<GroupListLoaded>();
    return loaded && loaded->mutating;
}

} // namespace

// The list, detail and members holders over the fake service.
class GroupsHoldersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listIsSortedByNameInAnyCaseAfterEveryChange()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        f.groups->addGroup(kGroupsOrg, "beta");
        const QString alpha = f.groups->addGroup(kGroupsOrg, "Alpha");
        f.groups->addGroup(kGroupsOrg, "gamma");
        GroupListCubit cubit(*f.repository, kGroupsOrg);
        runTask(cubit.load());
        QCOMPARE(namesOf(cubit), (QStringList { "Alpha", "beta", "gamma" }));

        // Attached after load(), so the count below covers create() alone.
        QSignalSpy changes(&cubit, &StateHolderBase::stateChanged);
        QCOMPARE(runTask(cubit.create("Delta", std::nullopt)), std::nullopt);
        // Ordered by character code, "Delta" would come before "beta", as 'D' is 68 and 'b' is 98.
        // Its place after "beta" shows that case is ignored.
        QCOMPARE(namesOf(cubit), (QStringList { "Alpha", "beta", "Delta", "gamma" }));
        QCOMPARE(changes.size(), 2); // mutating, then the new list: no reload
        QCOMPARE(f.service.requestsTo("GET", "/api/v1/organizations/:org/groups").size(), 1);

        // The renamed group moves from first to last: an update sorts again rather than replacing
        // the entry where it stood.
        QCOMPARE(runTask(cubit.update(alpha, "zeta", QString())), std::nullopt);
        QCOMPARE(namesOf(cubit), (QStringList { "beta", "Delta", "gamma", "zeta" }));
        QCOMPARE(runTask(cubit.deleteGroup(alpha)), std::nullopt);
        QCOMPARE(namesOf(cubit), (QStringList { "beta", "Delta", "gamma" }));
        QVERIFY(!listIsMutating(cubit));
    }

    // An error state holds no list to put the new group in, so a successful change has to fetch
    // one.
    void aChangeMadeOverAnErrorReloadsFromTheService()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        f.groups->addGroup(kGroupsOrg, "Finance");
        GroupListCubit cubit(*f.repository, kGroupsOrg);
        f.service.on("GET", "/api/v1/organizations/org-1/groups", FakeResponse::error(503, "busy"));
        runTask(cubit.load());
        QVERIFY(cubit.is<GroupListError>());
        f.service.clearRoutes();
        // The new fake starts empty, hence "Finance" is added a second time; the list expected
        // below holds it once.
        f.groups = std::make_unique<FakeGroups>(f.service);
        f.groups->addGroup(kGroupsOrg, "Finance");

        QCOMPARE(runTask(cubit.create("RH", std::nullopt)), std::nullopt);
        QCOMPARE(namesOf(cubit), (QStringList { "Finance", "RH" }));
        // The creation is a POST, so a GET as the last request shows that the reload came after
        // it.
        QCOMPARE(f.service.lastRequest().method, QByteArray("GET"));
    }

    void aRefusedChangeKeepsTheListAndHandsBackTheFailure()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QString id = f.groups->addGroup(kGroupsOrg, "Finance");
        GroupListCubit cubit(*f.repository, kGroupsOrg);
        runTask(cubit.load());
        // Armed after load() and used up by the next change, here the deletion.
        f.groups->refuseNextChange(FakeResponse::error(403, "not yours", "FORBIDDEN"));

        const std::optional<Failure> failure = runTask(cubit.deleteGroup(id));
        // QVERIFY leaves the test when the optional is empty, which keeps the dereference below
        // valid.
        QVERIFY(failure);
        QCOMPARE(failure->kind(), FailureKind::Forbidden);
        QCOMPARE(namesOf(cubit), (QStringList { "Finance" }));
        QVERIFY(!listIsMutating(cubit));
    }

    // A holder closed while its request runs publishes and reports nothing.
    void aHolderClosedDuringAChangeStaysSilent()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QString id = f.groups->addGroup(kGroupsOrg, "Finance");
        GroupListCubit cubit(*f.repository, kGroupsOrg);
        runTask(cubit.load());
        // The answer is a success, not a refusal: this call serves to hold the deletion back for
        // 50 ms, long enough to close the holder while the request runs.
        f.groups->refuseNextChange(FakeResponse::noContent().withDelay(50));
        // A QCoro task starts when it is called, so the list is already marked as mutating before
        // the task is awaited.
        QCoro::Task<std::optional<Failure>> pending = cubit.deleteGroup(id);
        QVERIFY(listIsMutating(cubit));
        cubit.close();
        // Created after close(), so the signal that announced the mutation is not counted.
        QSignalSpy changes(&cubit, &StateHolderBase::stateChanged);
        QCOMPARE(runTask(std::move(pending)), std::nullopt);
        QCOMPARE(changes.size(), 0);
        // The service accepted the deletion, yet the closed holder does not apply it.
        QCOMPARE(namesOf(cubit), (QStringList { "Finance" }));
    }

    // An update for a list not loaded yet, or for an id it does not hold, is dropped without a
    // signal.
    void applyUpdatedReplacesOnlyAShownGroup()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QString id = f.groups->addGroup(kGroupsOrg, "beta");
        f.groups->addGroup(kGroupsOrg, "gamma");
        GroupListCubit cubit(*f.repository, kGroupsOrg);

        OrgGroup renamed;
        renamed.id = id;
        renamed.name = QStringLiteral("zeta");
        renamed.memberCount = 2;
        QSignalSpy changes(&cubit, &StateHolderBase::stateChanged);
        cubit.applyUpdated(renamed); // not loaded yet
        QCOMPARE(changes.size(), 0);

        runTask(cubit.load());
        // Drops the signals of load(), so that the zero below speaks for applyUpdated() alone.
        changes.clear();
        OrgGroup stranger = renamed;
        stranger.id = QStringLiteral("g-unknown");
        cubit.applyUpdated(stranger);
        QCOMPARE(changes.size(), 0);

        cubit.applyUpdated(renamed);
        QCOMPARE(namesOf(cubit), (QStringList { "gamma", "zeta" }));
        // The group was added without members, so the 2 comes from the object handed in, not from
        // the service.
        QCOMPARE(cubit.as<GroupListLoaded>()->groups.last().memberCount, qint64(2));
    }

    void detailKeepsTheLastGroupWhenARequestFails()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QString id = f.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "u1" });
        // The detail holder starts from a group already known, as a list would hand it over, and
        // needs no first load.
        const OrgGroup listed = OrgGroup::fromJson(f.groups->group(kGroupsOrg, id));
        GroupDetailCubit cubit(*f.repository, kGroupsOrg, listed);

        QCOMPARE(runTask(cubit.updateInfo("Finances", "Compta")), std::nullopt);
        QCOMPARE(cubit.state().group.description, QStringLiteral("Compta"));
        QVERIFY(!cubit.state().mutating);

        f.service.on("GET", "/api/v1/organizations/org-1/groups/" + id, FakeResponse::error(500, "down"));
        // An optional is true when it holds a value, so this line expects a Failure.
        QVERIFY(runTask(cubit.refresh()));
        // The group compared is the state's own, so this checks that both flags are down; the name
        // on the next line shows that the group was kept.
        QCOMPARE(cubit.state(), (GroupDetailState { cubit.state().group, false, false }));
        QCOMPARE(cubit.state().group.name, QStringLiteral("Finances"));

        // Refuses one deletion only: the first call fails and lowers the flag, the second goes
        // through.
        f.groups->refuseNextChange(FakeResponse::error(403, "no"));
        QVERIFY(runTask(cubit.deleteGroup()));
        QVERIFY(!cubit.state().mutating);
        QCOMPARE(runTask(cubit.deleteGroup()), std::nullopt);
        QCOMPARE(cubit.state().group.name, QStringLiteral("Finances"));
    }

    void membersGrowAndShrinkFromTheAcknowledgement()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QString id = f.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "u1" });
        GroupMembersCubit members(*f.repository, kGroupsOrg, id);
        runTask(members.load());
        QCOMPARE(memberIdsOf(members), (QStringList { "u1" }));

        QCOMPARE(runTask(members.addMember("u2", QStringLiteral("Bea"), QStringLiteral("bea@example.org"))),
            std::nullopt);
        QCOMPARE(memberIdsOf(members), (QStringList { "u1", "u2" }));
        // The new row carries the name passed to addMember().
        QCOMPARE(members.as<GroupMembersLoaded>()->members.last().displayName, QStringLiteral("Bea"));

        // Already a member: still asked, no second row.
        f.service.clearLog();
        // The log was cleared just before, so the single POST counted below is this call's.
        QCOMPARE(runTask(members.addMember("u1")), std::nullopt);
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/organizations/:org/groups/:group/members").size(), 1);
        QCOMPARE(memberIdsOf(members), (QStringList { "u1", "u2" }));

        // The header's count comes from the service after the change.
        GroupDetailCubit detail(*f.repository, kGroupsOrg, OrgGroup::fromJson(f.groups->group(kGroupsOrg, id)));
        QCOMPARE(runTask(detail.refresh()), std::nullopt);
        QCOMPARE(detail.state().group.memberCount, qint64(2));

        QCOMPARE(runTask(members.removeMember("u1")), std::nullopt);
        QCOMPARE(memberIdsOf(members), (QStringList { "u2" }));
        QVERIFY(!members.as<GroupMembersLoaded>()->mutating);
    }

    void aMemberChangeOverAFailedLoadReloads()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QString id = f.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "u1", "u2" });
        GroupMembersCubit members(*f.repository, kGroupsOrg, id);
        // Fails the GET alone; the DELETE further down is still answered by the fake.
        f.service.on("GET", "/api/v1/organizations/org-1/groups/" + id + "/members", FakeResponse::error(500, "down"));
        runTask(members.load());
        QVERIFY(members.is<GroupMembersError>());
        // Replaces the failing route. The handler reads the members when the request arrives, not
        // when the route is set, so the reload that follows the DELETE finds "u1" gone.
        f.service.on("GET", "/api/v1/organizations/org-1/groups/" + id + "/members",
            [&f, id](const RecordedRequest&) { return FakeResponse::data(f.groups->memberIds(id)); });

        QCOMPARE(runTask(members.removeMember("u1")), std::nullopt);
        QCOMPARE(f.service.requestsTo("DELETE", "/api/v1/organizations/:org/groups/:group/members/:user").size(), 1);
        // The failed load left no rows to remove from, so this list was fetched.
        QCOMPARE(memberIdsOf(members), (QStringList { "u2" }));
    }
};

KORVANE_TEST(GroupsHoldersTest)
#include "groups_holders_test.moc"
