#pragma once

#include "core/common/single_flight.h"
#include "services/network/token_refresh.h"

namespace korvane {

// One renewal at a time: a caller that finds one running receives its result.
class SharedTokenRefresh {
public:
    QCoro::Task<std::optional<QString>> run(TokenRefreshFunction refresh);
    bool running() const { return m_flight.running(); }

private:
    // Copy-only on purpose: QCoro 0.8 moves from a co_returned lvalue, so a movable
    // shared result would reach only the first of the waiting callers intact.
    struct Renewed {
        std::optional<QString> token;
        explicit Renewed(std::optional<QString> t) : token(std::move(t)) {}
        Renewed(const Renewed&) = default;
        Renewed& operator=(const Renewed&) = default;
    };
    static QCoro::Task<Renewed> renew(TokenRefreshFunction refresh);

    SingleFlight<Renewed> m_flight;
};

} // namespace korvane
