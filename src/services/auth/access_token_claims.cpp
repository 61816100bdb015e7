/*
 * Turns the payload of an access token into an AuthUser, or applies just its tier to an existing
 * one. Both start from decodePayload and treat a missing payload as no information, not as an
 * error. They differ on claims of the wrong kind: userFromClaims throws for its optional texts,
 * while withTierFromToken leaves the user unchanged.
 */
#include "services/auth/access_token_claims.h"

#include "core/common/json_reader.h"
#include "core/common/jwt_payload.h"
#include "services/auth/subscription_tier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace korvane::access_token {

namespace {

// A claim that is absent or null reads as nullopt; a text as itself; anything else is
// a malformed token.
std::optional<QString> textClaim(const QJsonObject& claims, const QString& key)
{
    const QJsonValue value = claims.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw json::JsonFormatError(QStringLiteral("claim %1 is not a text").arg(key));
    return value.toString();
}

QStringList roleClaims(const QJsonObject& claims)
{
    // The presence of global_roles decides, not its content: when it is null or another non-array,
    // the result is empty and roles is not consulted.
    const QJsonValue value = claims.contains(QLatin1String("global_roles")) ? claims.value(QLatin1String("global_roles"))
                                                                             : claims.value(QLatin1String("roles"));
    QStringList roles;
    if (!value.isArray())
        return roles;
    for (const QJsonValue& element : value.toArray()) {
        // Elements that are not texts are kept in text form, so [ "A", 3, true, null ] becomes
        // "A", "3", "true", "null", and an object becomes its compact JSON.
        if (element.isString())
            roles.append(element.toString());
        else if (element.isDouble())
            roles.append(QString::number(element.toDouble()));
        else if (element.isBool())
            roles.append(element.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (element.isNull())
            roles.append(QStringLiteral("null"));
        else
            roles.append(QString::fromUtf8(QJsonDocument::fromVariant(element.toVariant()).toJson(QJsonDocument::Compact)));
    }
    return roles;
}

} // namespace

std::optional<QJsonObject> decodePayload(const std::optional<QString>& token)
{
    if (!token)
        return std::nullopt;
    return decodeJwtPayload(*token);
}

std::optional<AuthUser> userFromClaims(const std::optional<QString>& token)
{
    const std::optional<QJsonObject> claims = decodePayload(token);
    if (!claims)
        return std::nullopt;
    // This check comes before the other claims are read, so a token without a usable sub gives
    // nullopt even when its email is malformed.
    const QJsonValue sub = claims->value(QLatin1String("sub"));
    if (!sub.isString() || sub.toString().isEmpty())
        return std::nullopt;

    AuthUser user;
    user.sub = sub.toString();
    const QString username = textClaim(*claims, QStringLiteral("username")).value_or(QString());
    user.email = textClaim(*claims, QStringLiteral("email")).value_or(QString());
    user.roles = roleClaims(*claims);
    // The default applies to an absent or null claim only; an empty text is kept as the tier.
    user.tenantTier = textClaim(*claims, QStringLiteral("tenant_tier")).value_or(tier::libre);
    // The display name is the first non-empty one of username and email, then a fixed word, so it
    // is never empty.
    if (!username.isEmpty())
        user.name = username;
    else if (!user.email.isEmpty())
        user.name = user.email;
    else
        user.name = QStringLiteral("Utilisateur");
    // No default here: nullopt keeps "no organisation claim" apart from a claim that holds an
    // empty text.
    user.activeOrgId = textClaim(*claims, QStringLiteral("active_org_id"));
    return user;
}

AuthUser withTierFromToken(const AuthUser& user, const std::optional<QString>& token)
{
    const std::optional<QJsonObject> claims = decodePayload(token);
    if (!claims)
        return user;
    const QJsonValue tier = claims->value(QLatin1String("tenant_tier"));
    // A number or null here is ignored without an exception, so the tier the user already has
    // stays.
    if (!tier.isString())
        return user;
    return user.withTenantTier(tier.toString());
}

} // namespace korvane::access_token
