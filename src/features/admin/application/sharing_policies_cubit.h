#pragma once

#include "core/common/state_holder.h"
#include "features/admin/domain/sharing_policies.h"
#include "shared_models/failure.h"

#include <QCoroTask>

#include <optional>
#include <variant>

namespace korvane {

class SharingPoliciesAdminDatasource;

struct SharingPoliciesInitial {
    bool operator==(const SharingPoliciesInitial&) const = default;
};
struct SharingPoliciesLoading {
    bool operator==(const SharingPoliciesLoading&) const = default;
};
struct SharingPoliciesLoaded {
    SharingPolicies policies;
    bool saving = false;
    bool operator==(const SharingPoliciesLoaded&) const = default;
};
struct SharingPoliciesError {
    Failure failure;
    bool operator==(const SharingPoliciesError&) const = default;
};
using SharingPoliciesState = std::variant<SharingPoliciesInitial, SharingPoliciesLoading, SharingPoliciesLoaded, SharingPoliciesError>;

// The organization's sharing policies for one administration page.
class SharingPoliciesCubit : public StateHolder<SharingPoliciesState> {
    Q_OBJECT
public:
    explicit SharingPoliciesCubit(SharingPoliciesAdminDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Only in the loaded state; nothing is sent.
    void edit(SharingPolicies policies);
    // None when saved (or when nothing is loaded); the edited values stay on a refusal.
    QCoro::Task<std::optional<Failure>> save(int defaultExpiryDays);

private:
    SharingPoliciesAdminDatasource& m_remote;
};

} // namespace korvane
