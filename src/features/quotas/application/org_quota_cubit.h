/*
 * Defines the states of the organization quota and the cubit that moves between them; a load
 * passes through Loading and ends in Loaded, NotConfigured or Error.
 */
#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/quotas/domain/org_quota.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <variant>

namespace korvane {

class OrgQuotaAdminDatasource;

struct OrgQuotaInitial {
    bool operator==(const OrgQuotaInitial&) const = default;
};
struct OrgQuotaLoading {
    bool operator==(const OrgQuotaLoading&) const = default;
};
struct OrgQuotaLoaded {
    OrgQuota quota;
    bool operator==(const OrgQuotaLoaded&) const = default;
};
// The fetch succeeded but found no quota. This is distinct from a loaded quota whose quotaBytes is
// none, which means unlimited.
struct OrgQuotaNotConfigured {
    bool operator==(const OrgQuotaNotConfigured&) const = default;
};
struct OrgQuotaError {
    Failure failure;
    bool operator==(const OrgQuotaError&) const = default;
};
using OrgQuotaState = std::variant<OrgQuotaInitial, OrgQuotaLoading, OrgQuotaLoaded, OrgQuotaNotConfigured, OrgQuotaError>;

// The organization's quota for one administration page. Overlapping loads publish in
// completion order.
class OrgQuotaCubit : public StateHolder<OrgQuotaState> {
    Q_OBJECT
public:
    explicit OrgQuotaCubit(OrgQuotaAdminDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();

private:
    // Not owned: the datasource must outlive the cubit.
    OrgQuotaAdminDatasource& m_remote;
};

} // namespace korvane
