#pragma once

#include "services/auth/auth_user.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Reading the payload of an access token. Nothing here checks the signature or the
// expiry: the claims serve display and routing only, and every right they suggest is
// enforced by the service on each request.
namespace korvane::access_token {

// The JSON object in the middle part of a three-part token; nullopt for anything else.
// Never throws.
std::optional<QJsonObject> decodePayload(const std::optional<QString>& token);

// The user the claims describe, or nullopt when there is no payload or no non-empty
// text `sub`. Throws json::JsonFormatError when `username`, `email`, `tenant_tier` or
// `active_org_id` is present with another kind than text.
std::optional<AuthUser> userFromClaims(const std::optional<QString>& token);

// The user with the token's `tenant_tier` claim applied when the claim is a text; it
// wins over the tier from the profile's permissions.
AuthUser withTierFromToken(const AuthUser& user, const std::optional<QString>& token);

} // namespace korvane::access_token
