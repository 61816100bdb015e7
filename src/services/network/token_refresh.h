#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace korvane {

// Renews the access token: a new token, none when the session cannot be renewed, or an
// error when renewing failed for another reason.
using TokenRefreshFunction = std::function<QCoro::Task<std::optional<QString>>()>;
// Called when the session has ended for this run (the stored tokens are left as they are).
using SessionExpiredCallback = std::function<void()>;

} // namespace korvane
