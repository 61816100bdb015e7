#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/quota/domain/quota_summary.h"

#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <optional>

namespace korvane {

class QuotaRemoteDatasource;

// The tenant's quota summary for the whole application: none at first and after any
// failed load. A load publishes no loading state, so readers keep the last value.
class QuotaSummaryCubit : public StateHolder<std::optional<QuotaSummary>> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultReloadDelay { 2000 };

    explicit QuotaSummaryCubit(QuotaRemoteDatasource& remote, QObject* parent = nullptr,
        std::chrono::milliseconds reloadDelay = defaultReloadDelay);

    QCoro::Task<> load();
    // Loads again once no further call came for the reload delay: uploads and deletions
    // change the figure, often many in a row, and each asks for it.
    void reloadSoon();
    // Sign-out or a workspace switch: the summary goes and a load already started
    // publishes nothing, so one account never shows another's figures.
    void clear();

private:
    QuotaRemoteDatasource& m_remote;
    QTimer m_reload;
    LifetimeGuard m_loads;
};

} // namespace korvane
