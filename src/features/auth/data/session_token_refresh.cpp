/*
 * Adapts the session's token renewal to the HTTP client, turning two kinds of failure into "no
 * token" and letting others through.
 */
#include "features/auth/data/session_token_refresh.h"

#include "services/auth/auth_repository.h"
#include "shared_models/failure.h"

namespace korvane {

namespace {

QCoro::Task<std::optional<QString>> refreshOrNone(AuthRepository* repository)
{
    try {
        QString token = co_await repository->refreshAccessToken();
        co_return token;
    } catch (const Failure& failure) {
        if (failure.kind() != FailureKind::Auth && failure.kind() != FailureKind::Forbidden)
            throw;
    }
    co_return std::nullopt;
}

} // namespace

TokenRefreshFunction sessionTokenRefresh(AuthRepository& repository)
{
    // The pointer goes to the coroutine as an argument, so a running refresh does not depend on
    // this lambda's captures. The repository itself must outlive it.
    return [repository = &repository] { return refreshOrNone(repository); };
}

TokenRefreshFunction sessionTokenRefresh(std::function<AuthRepository&()> repository)
{
    return [repository = std::move(repository)] { return refreshOrNone(&repository()); };
}

} // namespace korvane
