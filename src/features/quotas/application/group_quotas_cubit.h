#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/quotas/domain/group_quota.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace korvane {

class GroupQuotaDatasource;

struct GroupQuotasInitial {
    bool operator==(const GroupQuotasInitial&) const = default;
};
struct GroupQuotasLoading {
    bool operator==(const GroupQuotasLoading&) const = default;
};
struct GroupQuotasLoaded {
    QList<GroupQuota> quotas;
    bool mutating = false;
    bool operator==(const GroupQuotasLoaded&) const = default;
    GroupQuotasLoaded copyWith(bool nextMutating) const { return GroupQuotasLoaded { quotas, nextMutating }; }
};
struct GroupQuotasError {
    Failure failure;
    bool operator==(const GroupQuotasError&) const = default;
};
using GroupQuotasState = std::variant<GroupQuotasInitial, GroupQuotasLoading, GroupQuotasLoaded, GroupQuotasError>;

// The per-group quotas for one administration page. A successful create or update
// reloads the list; a refused one leaves it as it was and hands the Failure back.
class GroupQuotasCubit : public StateHolder<GroupQuotasState> {
    Q_OBJECT
public:
    explicit GroupQuotasCubit(GroupQuotaDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<std::optional<Failure>> createQuota(QString groupId, QString groupName, qint64 quotaBytes);
    QCoro::Task<std::optional<Failure>> updateQuota(QString groupId, qint64 quotaBytes);

private:
    void setMutating(bool mutating);

    GroupQuotaDatasource& m_remote;
};

} // namespace korvane
