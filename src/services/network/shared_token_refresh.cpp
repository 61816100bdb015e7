/*
 * Funnels concurrent renewals through one SingleFlight, wrapping the token in a copy-only type on
 * the way in and unwrapping it for each caller.
 */
#include "services/network/shared_token_refresh.h"

namespace korvane {

QCoro::Task<SharedTokenRefresh::Renewed> SharedTokenRefresh::renew(TokenRefreshFunction refresh)
{
    std::optional<QString> token = co_await refresh();
    Renewed renewed(std::move(token));
    co_return renewed;
}

QCoro::Task<std::optional<QString>> SharedTokenRefresh::run(TokenRefreshFunction refresh)
{
    // The lambda holds its own copy of refresh, independent of this coroutine's parameter.
    SingleFlight<Renewed>::Start start = [refresh] { return renew(refresh); };
    Renewed renewed = co_await m_flight.run(std::move(start));
    std::optional<QString> token = renewed.token;
    co_return token;
}

} // namespace korvane
