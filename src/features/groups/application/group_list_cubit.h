#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/groups/domain/org_group.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

class GroupRepository;

struct GroupListInitial {
    bool operator==(const GroupListInitial&) const = default;
};
struct GroupListLoading {
    bool operator==(const GroupListLoading&) const = default;
};
struct GroupListLoaded {
    QList<OrgGroup> groups; // by name, any case
    bool mutating = false;
    bool operator==(const GroupListLoaded&) const = default;
};
struct GroupListError {
    Failure failure;
    bool operator==(const GroupListError&) const = default;
};
using GroupListState = std::variant<GroupListInitial, GroupListLoading, GroupListLoaded, GroupListError>;

// The groups of one organization. A change updates the shown list from the service's
// answer; made while no list is shown, it reloads once the service accepted it.
class GroupListCubit : public StateHolder<GroupListState> {
    Q_OBJECT
public:
    GroupListCubit(GroupRepository& repository, QString organizationId, QObject* parent = nullptr);

    const QString& organizationId() const { return m_organizationId; }

    QCoro::Task<> load();
    // Absent on success.
    QCoro::Task<std::optional<Failure>> create(QString name, std::optional<QString> description);
    QCoro::Task<std::optional<Failure>> update(QString groupId, QString name, QString description);
    QCoro::Task<std::optional<Failure>> deleteGroup(QString groupId);
    // The group as another screen last saw it; nothing unless it is in the shown list.
    void applyUpdated(const OrgGroup& group);

    static QList<OrgGroup> sortedByName(QList<OrgGroup> groups);

private:
    enum class Change { create, update, remove };
    struct Request {
        Change change;
        QString groupId;
        QString name;
        std::optional<QString> description;
    };

    QCoro::Task<std::optional<Failure>> mutate(Request request);
    QCoro::Task<std::optional<OrgGroup>> send(const Request& request);
    QList<OrgGroup> groupsAfter(const Request& request, const std::optional<OrgGroup>& answer) const;

    GroupRepository& m_repository;
    QString m_organizationId;
    LifetimeGuard m_loads;
};

} // namespace korvane
