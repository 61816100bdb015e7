#pragma once

#include "services/network/token_refresh.h"

namespace korvane {

class AuthRepository;

// The HTTP client's refresh function over the session: a new access token; none when
// the session cannot be renewed (an AuthFailure or a ForbiddenFailure); any other error
// passes, so the client keeps the session.
TokenRefreshFunction sessionTokenRefresh(AuthRepository& repository);
// The same, finding the repository anew on each call.
TokenRefreshFunction sessionTokenRefresh(std::function<AuthRepository&()> repository);

} // namespace korvane
