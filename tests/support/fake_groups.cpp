/*
 * Answers the group calls of a FakeService from two tables: the group objects of each
 * organization, in an array under its id, and the member ids of each group, under the group id
 * alone. The constructor registers handlers that capture `this`, so the object must stay alive and
 * in place while the service may call them. Handlers find a group by its position in the
 * organization's array and answer 404 when it has none. Changing handlers first hand out a pending
 * refusal, so a refused call leaves both tables untouched. The "memberCount" in a group is a
 * stored copy, refreshed after each membership change.
 */
#include "support/fake_groups.h"

#include <utility>

namespace korvane::test {

namespace {

QString fakeGroupOrg(const RecordedRequest& request)
{
    return request.params.value(QStringLiteral("org"));
}

QString fakeGroupId(const RecordedRequest& request)
{
    return request.params.value(QStringLiteral("group"));
}

FakeResponse fakeNoGroup()
{
    return FakeResponse::error(404, QStringLiteral("No such group"), QStringLiteral("NOT_FOUND"));
}

} // namespace

FakeGroups::FakeGroups(FakeService& service)
{
    const QString groups = QStringLiteral("/api/v1/organizations/:org/groups");
    const QString group = groups + QStringLiteral("/:group");
    const QString members = group + QStringLiteral("/members");
    // An organization without groups, or one never heard of, reads as an empty array, so the list
    // call answers an empty list and not 404.
    service.on("GET", groups, [this](const RecordedRequest& r) { return FakeResponse::data(m_groups.value(fakeGroupOrg(r))); });
    service.on("GET", group, [this](const RecordedRequest& r) {
        const int index = indexOf(fakeGroupOrg(r), fakeGroupId(r));
        return index < 0 ? fakeNoGroup() : FakeResponse::data(m_groups.value(fakeGroupOrg(r)).at(index));
    });
    service.on("POST", groups, [this](const RecordedRequest& r) { return create(r); });
    service.on("PATCH", group, [this](const RecordedRequest& r) { return update(r); });
    service.on("DELETE", group, [this](const RecordedRequest& r) { return remove(r); });
    service.on("GET", members, [this](const RecordedRequest& r) {
        return indexOf(fakeGroupOrg(r), fakeGroupId(r)) < 0 ? fakeNoGroup()
                                                            : FakeResponse::data(m_memberIds.value(fakeGroupId(r)));
    });
    service.on("POST", members, [this](const RecordedRequest& r) { return addMember(r); });
    service.on("DELETE", members + QStringLiteral("/:user"), [this](const RecordedRequest& r) { return removeMember(r); });
}

QString FakeGroups::addGroup(
    const QString& organizationId, const QString& name, const QString& description, const QJsonArray& memberIds)
{
    // One counter serves all organizations ("g-1", "g-2"...) and never steps back, so an id is not
    // reused after a removal. m_memberIds relies on this, as its keys carry no organization.
    const QString id = QStringLiteral("g-%1").arg(m_nextGroup++);
    QJsonObject group { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("memberCount"), memberIds.size() },
        { QStringLiteral("createdAt"), QStringLiteral("2026-02-10T08:00:00Z") } };
    if (!description.isEmpty())
        group.insert(QStringLiteral("description"), description);
    m_groups[organizationId].append(group);
    m_memberIds.insert(id, memberIds);
    return id;
}

QJsonObject FakeGroups::group(const QString& organizationId, const QString& groupId) const
{
    const int index = indexOf(organizationId, groupId);
    return index < 0 ? QJsonObject() : m_groups.value(organizationId).at(index).toObject();
}

// Gives the position in the organization's array, or -1. The position holds only until that array
// changes, so look it up anew in each call.
int FakeGroups::indexOf(const QString& organizationId, const QString& groupId) const
{
    const QJsonArray groups = m_groups.value(organizationId);
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i).toObject().value(u"id").toString() == groupId)
            return i;
    }
    return -1;
}

// The exchange empties m_refusal while returning it, so one refusal answers one call. With nothing
// pending it returns nullopt and the caller goes on.
std::optional<FakeResponse> FakeGroups::takeRefusal()
{
    return std::exchange(m_refusal, std::nullopt);
}

// Recounts the members of the group at `index`, which must be a valid position, and returns the
// refreshed object. The object taken from the array is a copy, hence the replace() that puts it
// back.
QJsonObject FakeGroups::withCount(const QString& organizationId, int index)
{
    QJsonArray& groups = m_groups[organizationId];
    QJsonObject group = groups.at(index).toObject();
    group.insert(QStringLiteral("memberCount"), m_memberIds.value(group.value(u"id").toString()).size());
    groups.replace(index, group);
    return group;
}

FakeResponse FakeGroups::create(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const QJsonObject body = request.jsonObject();
    const QString id = addGroup(fakeGroupOrg(request), body.value(u"name").toString(),
        body.value(u"description").toString());
    return FakeResponse::data(group(fakeGroupOrg(request), id), 201);
}

FakeResponse FakeGroups::update(const RecordedRequest& request)
{
    // Comes before the lookup, so even a call for an unknown group uses up the pending refusal.
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const int index = indexOf(fakeGroupOrg(request), fakeGroupId(request));
    if (index < 0)
        return fakeNoGroup();
    const QJsonObject body = request.jsonObject();
    QJsonArray& groups = m_groups[fakeGroupOrg(request)];
    QJsonObject group = groups.at(index).toObject();
    // Both keys are overwritten from the body. A key the body lacks reads as undefined, and
    // inserting undefined removes it: {"name": "B"} alone leaves the group without a description.
    group.insert(QStringLiteral("name"), body.value(u"name"));
    group.insert(QStringLiteral("description"), body.value(u"description"));
    groups.replace(index, group);
    return FakeResponse::data(group);
}

FakeResponse FakeGroups::remove(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const int index = indexOf(fakeGroupOrg(request), fakeGroupId(request));
    if (index < 0)
        return fakeNoGroup();
    m_groups[fakeGroupOrg(request)].removeAt(index);
    // The ids live apart from the group object, so they have to be dropped separately.
    m_memberIds.remove(fakeGroupId(request));
    return FakeResponse::noContent();
}

FakeResponse FakeGroups::addMember(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const int index = indexOf(fakeGroupOrg(request), fakeGroupId(request));
    if (index < 0)
        return fakeNoGroup();
    const QJsonValue userId = request.jsonObject().value(u"userId");
    QJsonArray& ids = m_memberIds[fakeGroupId(request)];
    // Adding a member twice changes nothing: with ["u1"] stored, another "u1" still gives a count
    // of 1.
    if (!ids.contains(userId))
        ids.append(userId);
    return FakeResponse::data(withCount(fakeGroupOrg(request), index));
}

FakeResponse FakeGroups::removeMember(const RecordedRequest& request)
{
    if (std::optional<FakeResponse> refusal = takeRefusal())
        return *refusal;
    const int index = indexOf(fakeGroupOrg(request), fakeGroupId(request));
    if (index < 0)
        return fakeNoGroup();
    QJsonArray& ids = m_memberIds[fakeGroupId(request)];
    const QJsonValue userId(request.params.value(QStringLiteral("user")));
    // addGroup() stores ids as given, duplicates included, so every match goes. Walking backwards
    // keeps a removal from shifting entries not yet visited: taking "u1" from ["u1","u2","u1"]
    // leaves ["u2"].
    for (int i = ids.size() - 1; i >= 0; --i) {
        if (ids.at(i) == userId)
            ids.removeAt(i);
    }
    // Called for its effect on the stored count; the returned group is not needed for a 204.
    withCount(fakeGroupOrg(request), index);
    return FakeResponse::noContent();
}

} // namespace korvane::test
