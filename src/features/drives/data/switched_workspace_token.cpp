#include "features/drives/data/switched_workspace_token.h"

#include "core/common/json_reader.h"

#include <cmath>

namespace korvane {

SwitchedWorkspaceToken SwitchedWorkspaceToken::fromJson(const QJsonObject& json)
{
    SwitchedWorkspaceToken token;
    token.accessToken = json::string(json, u"access_token");
    // A fractional lifetime is cut to whole seconds.
    if (const std::optional<double> seconds = json::optDouble(json, u"expires_in"); seconds && std::isfinite(*seconds))
        token.expiresIn = static_cast<qint64>(std::trunc(*seconds));
    return token;
}

} // namespace korvane
