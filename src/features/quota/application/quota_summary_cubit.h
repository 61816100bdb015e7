#pragma once

#include "core/common/state_holder.h"
#include "features/quota/domain/quota_summary.h"

#include <QCoroTask>
#include <optional>

namespace korvane {

class QuotaRemoteDatasource;

// The tenant's quota summary for the whole application: none at first and after any
// failed load. A load publishes no loading state, so readers keep the last value.
class QuotaSummaryCubit : public StateHolder<std::optional<QuotaSummary>> {
    Q_OBJECT
public:
    explicit QuotaSummaryCubit(QuotaRemoteDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();

private:
    QuotaRemoteDatasource& m_remote;
};

} // namespace korvane
