#include "features/drives/data/switched_workspace_token.h"

#include "core/common/json_reader.h"
#include "core/common/token_checks.h"

namespace korvane {

SwitchedWorkspaceToken SwitchedWorkspaceToken::fromJson(const QJsonObject& json)
{
    SwitchedWorkspaceToken token;
    token.accessToken = json::string(json, u"access_token");
    // It rides in a header: a token that would add lines to requests is refused.
    if (!token.accessToken.isEmpty() && !isPlainToken(token.accessToken))
        throw json::JsonFormatError(QStringLiteral("\"access_token\" is not a plain token"));
    // A fractional lifetime is cut to whole seconds; an unusable one counts as none.
    if (const std::optional<double> seconds = json::optDouble(json, u"expires_in"))
        token.expiresIn = tokenLifetimeSeconds(*seconds).value_or(0);
    return token;
}

} // namespace korvane
