#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/quota/domain/quota_breakdown.h"

#include <QCoroTask>
#include <QString>
#include <variant>

namespace korvane {

class QuotaRemoteDatasource;

struct QuotaBreakdownInitial {
    bool operator==(const QuotaBreakdownInitial&) const = default;
};
struct QuotaBreakdownLoading {
    bool operator==(const QuotaBreakdownLoading&) const = default;
};
struct QuotaBreakdownLoaded {
    QuotaBreakdown breakdown;
    bool operator==(const QuotaBreakdownLoaded&) const = default;
};
struct QuotaBreakdownError {
    QString message;
    bool operator==(const QuotaBreakdownError&) const = default;
};
using QuotaBreakdownState
    = std::variant<QuotaBreakdownInitial, QuotaBreakdownLoading, QuotaBreakdownLoaded, QuotaBreakdownError>;

// The tenant's files by category for the whole application. Loads are not guarded
// against each other: the last to finish wins, each showing the loading state first.
class QuotaBreakdownCubit : public StateHolder<QuotaBreakdownState> {
    Q_OBJECT
public:
    explicit QuotaBreakdownCubit(QuotaRemoteDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Sign-out or a workspace switch: back to the initial state, and a load already
    // started publishes nothing.
    void clear();

private:
    QuotaRemoteDatasource& m_remote;
    LifetimeGuard m_loads;
};

} // namespace korvane
