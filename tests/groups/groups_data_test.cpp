/*
 * Checks how groups and members are read from JSON, which requests go out for them and what is
 * built from the answers. The plain cases call OrgGroup::fromJson or GroupMember directly. The
 * others start a GroupsFixture, whose fake service answers requests and logs them, and go through
 * either its remote or its repository. Since lastRequest() gives the newest entry of that log, it
 * has to be read before another call sends something.
 */
#include "core/common/json_reader.h"
#include "features/groups/domain/group_member.h"
#include "features/groups/domain/org_group.h"
#include "groups_fixture.h"
#include "shared_models/failure.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Test columns store their values through QMetaType, so both types are declared for addColumn and
// QFETCH to carry them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(korvane::GroupMember)

namespace {

// Text that is not valid JSON gives an empty object here, not an error, so a typing mistake in a
// row would be read as a group with no fields.
QJsonObject groupJson(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Keeps the order of the members, so comparing the result checks the order as well as the ids.
QStringList idsOfMembers(const QList<GroupMember>& members)
{
    QStringList ids;
    for (const GroupMember& member : members)
        ids.append(member.id);
    return ids;
}

} // namespace

// The group endpoints, the member list joined with the names, and the own role.
class GroupsDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<qint64>("memberCount");
        QTest::addColumn<bool>("hasCreatedAt");
        // The spaces around the description are cut: " Compta " is read as "Compta".
        QTest::newRow("complete") << R"({"id":"g1","name":"Finance","description":" Compta ","memberCount":4,"createdAt":"2026-01-02T10:00:00Z"})"
                                  << "g1" << "Finance" << std::optional<QString>("Compta") << qint64(4) << true;
        // Missing and null fields fall back instead of failing: the id to an empty text, the name
        // to "?", the count to 0.
        QTest::newRow("no name, no id") << R"({"memberCount":null})" << "" << "?" << std::optional<QString>() << qint64(0) << false;
        // The fraction is dropped, not rounded: 3.9 gives 3, where rounding would give 4.
        QTest::newRow("fractional count truncated") << R"({"id":"g","name":"n","memberCount":3.9})" << "g" << "n"
                                                    << std::optional<QString>() << qint64(3) << false;
        // Trimming leaves nothing of the three spaces, and an empty description is read as none at
        // all.
        QTest::newRow("blank description") << R"({"id":"g","name":"n","description":"   "})" << "g" << "n"
                                           << std::optional<QString>() << qint64(0) << false;
        // A text that is no date only leaves createdAt unset; the rest of the group is still read.
        QTest::newRow("date not a date") << R"({"id":"g","name":"n","createdAt":"hier"})" << "g" << "n"
                                         << std::optional<QString>() << qint64(0) << false;
        QTest::newRow("date empty") << R"({"id":"g","name":"n","createdAt":""})" << "g" << "n"
                                    << std::optional<QString>() << qint64(0) << false;
        // A day without a time is enough for createdAt to be set.
        QTest::newRow("date only") << R"({"id":"g","name":"n","createdAt":"2026-01-02"})" << "g" << "n"
                                   << std::optional<QString>() << qint64(0) << true;
    }

    void groupReading()
    {
        QFETCH(QString, json);
        const OrgGroup group = OrgGroup::fromJson(groupJson(json.toUtf8().constData()));
        QTEST(group.id, "id");
        QTEST(group.name, "name");
        QTEST(group.description, "description");
        QTEST(group.memberCount, "memberCount");
        QTEST(group.createdAt.has_value(), "hasCreatedAt");
    }

    // A wrong type is a format error, not a Failure: the holders log it.
    void wrongTypesFailTheRead_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("name is a number") << R"({"id":"g","name":5})";
        QTest::newRow("count is a text") << R"({"id":"g","name":"n","memberCount":"3"})";
    }

    void wrongTypesFailTheRead()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, OrgGroup::fromJson(groupJson(json.toUtf8().constData())));
    }

    void envelopesAreReadAsTheServiceSendsThem()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QJsonObject group { { "id", "g1" }, { "name", "Finance" } };
        f.service.on("GET", "/api/v1/organizations/org-1/groups/wrapped", FakeResponse::data(group));
        f.service.on("GET", "/api/v1/organizations/org-1/groups/bare", FakeResponse::json(200, group));
        // The same group is served once under "data" and once bare, and both must read as equal.
        QCOMPARE(runTask(f.remote->getGroup(kGroupsOrg, "wrapped")), runTask(f.remote->getGroup(kGroupsOrg, "bare")));

        // A list must stand under "data"; its non-objects are skipped.
        f.service.on("GET", "/api/v1/organizations/org-1/groups",
            FakeResponse::json(200, QJsonObject { { "data", QJsonArray { group, 7, "x" } } }));
        // Of the three entries only the group is an object, so 7 and "x" are dropped and one
        // remains.
        QCOMPARE(runTask(f.remote->listGroups(kGroupsOrg)).size(), 1);
        // Registering the same method and path again replaces the earlier answer.
        f.service.on("GET", "/api/v1/organizations/org-1/groups", FakeResponse::json(200, QJsonArray { group }));
        // A bare array gives an empty list, not an exception, unlike a single group, which may
        // come bare.
        QVERIFY(runTask(f.remote->listGroups(kGroupsOrg)).isEmpty());
    }

    // The same empty description means two things: on create there is nothing to store, so the key
    // is left out; on update it is sent as "", because leaving it out of a PATCH would not say
    // that the old text has to go.
    void descriptionIsLeftOutOnCreateButClearedOnUpdate()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const OrgGroup created = runTask(f.repository->createGroup(kGroupsOrg, "Finance", QString()));
        QCOMPARE(f.service.lastRequest().jsonObject(), (QJsonObject { { "name", "Finance" } }));
        QCOMPARE(created.name, QStringLiteral("Finance"));

        runTask(f.repository->createGroup(kGroupsOrg, "RH", QStringLiteral("Équipe")));
        QCOMPARE(f.service.lastRequest().jsonObject(), (QJsonObject { { "name", "RH" }, { "description", "Équipe" } }));

        const OrgGroup updated = runTask(f.repository->updateGroup(kGroupsOrg, created.id, "Finances", QString()));
        QCOMPARE(f.service.lastRequest().method, QByteArray("PATCH"));
        QCOMPARE(f.service.lastRequest().jsonObject(), (QJsonObject { { "name", "Finances" }, { "description", "" } }));
        QCOMPARE(updated.name, QStringLiteral("Finances"));
        // The cleared description comes back as nullopt, not as an empty text.
        QCOMPARE(updated.description, std::nullopt);
    }

    // An empty id would turn the path of one group into that of the list, and "." or ".." can be
    // resolved as a path step that leads to another resource. The repository must therefore refuse
    // them before it builds a request.
    void badIdsNeverReachAPath_data()
    {
        QTest::addColumn<QString>("organizationId");
        QTest::addColumn<QString>("groupId");
        QTest::newRow("empty group") << kGroupsOrg << "";
        QTest::newRow("dot group") << kGroupsOrg << ".";
        QTest::newRow("dot-dot organization") << ".." << "g1";
    }

    void badIdsNeverReachAPath()
    {
        QFETCH(QString, organizationId);
        QFETCH(QString, groupId);
        GroupsFixture f;
        QVERIFY(f.start());
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.repository->getGroup(organizationId, groupId)));
        QVERIFY_THROWS_EXCEPTION(ValidationFailure, runTask(f.repository->deleteGroup(organizationId, groupId)));
        // In the first two rows the organization and "g1" are fine, so the member id ".." alone
        // must cause the refusal.
        QVERIFY_THROWS_EXCEPTION(
            ValidationFailure, runTask(f.repository->removeMember(organizationId, "g1", QStringLiteral(".."))));
        // The log must be empty: a refusal that came after sending would already have reached the
        // service, which matters most for the two deletions.
        QVERIFY(f.service.requests().isEmpty());
    }

    // Of the five entries the empty text and the null are dropped, and the number 42 becomes the
    // text "42"; the others keep their order.
    void memberIdsSkipEmptiesAndKeepNumbers()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        const QString id = f.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "u1", "", "u2", 42, QJsonValue() });
        QCOMPARE(runTask(f.remote->listMemberIds(kGroupsOrg, id)), (QStringList { "u1", "u2", "42" }));
    }

    // The group holds only ids, and the names come from a second request. An id that cannot be
    // named must still be listed, or a member would vanish from the group.
    void membersAreNamedWhereTheServiceCan()
    {
        GroupsFixture f;
        QVERIFY(f.start());
        // With no last name, "  Ada " is trimmed to "Ada"; below, "Cy" and "Bell" are joined as
        // "Cy Bell".
        f.organizations->addMember(kGroupsOrg, "u1", "MEMBER", "  Ada ", {}, "ada@example.org");
        f.organizations->addMember(kGroupsOrg, "u3", "MEMBER", "Cy", "Bell");
        // u2 is in the group but was not added to the organization, so nothing can name it and
        // only its id is filled in.
        const QString id = f.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "u1", "u2", "u3" });

        const QList<GroupMember> members = runTask(f.repository->listMembers(kGroupsOrg, id));
        QCOMPARE(idsOfMembers(members), (QStringList { "u1", "u2", "u3" }));
        QCOMPARE(members.at(0).displayName, QStringLiteral("Ada"));
        QCOMPARE(members.at(0).email, QStringLiteral("ada@example.org"));
        QCOMPARE(members.at(1), (GroupMember { "u2", {}, {}, {} }));
        QCOMPARE(members.at(2).displayName, QStringLiteral("Cy Bell"));

        // When naming fails, the list is still returned with all three ids and without names; the
        // error does not reach the caller. This answer stays registered for the rest of the test.
        f.service.on("POST", "/api/v1/users/resolve", FakeResponse::error(500, "down"));
        const QList<GroupMember> unnamed = runTask(f.repository->listMembers(kGroupsOrg, id));
        QCOMPARE(idsOfMembers(unnamed), (QStringList { "u1", "u2", "u3" }));
        QCOMPARE(unnamed.at(0).displayName, std::nullopt);

        // No ids, no naming request.
        const QString empty = f.groups->addGroup(kGroupsOrg, "Vide");
        // Clears the naming requests of the two listings above, so that the count below covers the
        // empty group alone.
        f.service.clearLog();
        QVERIFY(runTask(f.repository->listMembers(kGroupsOrg, empty)).isEmpty());
        QCOMPARE(f.service.requestsTo("POST", "/api/v1/users/resolve").size(), 0);
    }

    // The organization id is matched whatever its letter case, while the role is passed on exactly
    // as sent: "admin" does not become "ADMIN". An empty role and a membership in another
    // organization both give nullopt.
    void ownRoleIsTheServicesText_data()
    {
        QTest::addColumn<QString>("membershipOrg");
        QTest::addColumn<QString>("role");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("same id") << "org-1" << "OWNER" << std::optional<QString>("OWNER");
        QTest::newRow("other letter case") << "ORG-1" << "ADMIN" << std::optional<QString>("ADMIN");
        QTest::newRow("role as sent") << "org-1" << "admin" << std::optional<QString>("admin");
        QTest::newRow("empty role") << "org-1" << "" << std::optional<QString>();
        QTest::newRow("not a member") << "org-2" << "OWNER" << std::optional<QString>();
    }

    void ownRoleIsTheServicesText()
    {
        QFETCH(QString, membershipOrg);
        QFETCH(QString, role);
        GroupsFixture f;
        QVERIFY(f.start());
        f.organizations->setMembership(membershipOrg, role);
        QTEST(runTask(f.repository->myOrgRole(kGroupsOrg)), "expected");
        // The request behind the role must ask for 100 entries with its size parameter.
        QCOMPARE(f.service.lastRequest().queryItem("size"), QStringLiteral("100"));
    }

    // The label takes the name first, then the e-mail address, then a shortened id. The identity
    // leaves out the name, so two people who share one can still be told apart.
    void memberLabels_data()
    {
        QTest::addColumn<GroupMember>("member");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("identity");
        QTest::newRow("named") << GroupMember { "u1", "Ada", "ada@example.org", {} } << "Ada" << "ada@example.org";
        QTest::newRow("e-mail only") << GroupMember { "u1", {}, "ada@example.org", {} } << "ada@example.org"
                                     << "ada@example.org";
        // The first eight and the last four characters are kept around the ellipsis, so "1234" in
        // the middle is what disappears.
        QTest::newRow("16-character id") << GroupMember { "abcdefgh12345678", {}, {}, {} } << "abcdefgh…5678"
                                         << "abcdefgh…5678";
    }

    void memberLabels()
    {
        QFETCH(GroupMember, member);
        QTEST(member.label(), "label");
        QTEST(member.identity(), "identity");
    }
};

KORVANE_TEST(GroupsDataTest)
#include "groups_data_test.moc"
