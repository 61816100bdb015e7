#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane::test {

// The groups of organizations, kept on a FakeService (names and memberships come from
// FakeOrganizations beside it):
//   GET    /api/v1/organizations/:org/groups                       {"data": [group...]}
//   GET    /api/v1/organizations/:org/groups/:group                {"data": group}, 404 unknown
//   POST   /api/v1/organizations/:org/groups                       {"name","description"?} → 201 {"data": group}
//   PATCH  /api/v1/organizations/:org/groups/:group                {"name","description"} → {"data": group}
//   DELETE /api/v1/organizations/:org/groups/:group                204
//   GET    /api/v1/organizations/:org/groups/:group/members        {"data": [userId...]} as stored
//   POST   /api/v1/organizations/:org/groups/:group/members        {"userId"} → {"data": group}, count kept
//   DELETE /api/v1/organizations/:org/groups/:group/members/:user  204
class FakeGroups {
public:
    explicit FakeGroups(FakeService& service);

    // A group with its member ids (any JSON values, stored as given); returns its id.
    QString addGroup(const QString& organizationId, const QString& name, const QString& description = {},
        const QJsonArray& memberIds = {});
    QJsonObject group(const QString& organizationId, const QString& groupId) const;
    QJsonArray memberIds(const QString& groupId) const { return m_memberIds.value(groupId); }
    // The next changing call (POST, PATCH, DELETE) answers this instead.
    void refuseNextChange(const FakeResponse& answer) { m_refusal = answer; }

private:
    FakeResponse create(const RecordedRequest& request);
    FakeResponse update(const RecordedRequest& request);
    FakeResponse remove(const RecordedRequest& request);
    FakeResponse addMember(const RecordedRequest& request);
    FakeResponse removeMember(const RecordedRequest& request);
    std::optional<FakeResponse> takeRefusal();
    int indexOf(const QString& organizationId, const QString& groupId) const;
    QJsonObject withCount(const QString& organizationId, int index);

    QHash<QString, QJsonArray> m_groups;
    QHash<QString, QJsonArray> m_memberIds;
    std::optional<FakeResponse> m_refusal;
    int m_nextGroup = 1;
};

} // namespace korvane::test
