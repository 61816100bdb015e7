/*
 * Works out when an access token runs out, from the lifetime that came with it or else from the
 * token itself.
 */
#include "core/storage/token_expiry.h"

#include "core/common/jwt_payload.h"

#include <QJsonObject>

namespace korvane {

std::optional<QDateTime> jwtExpiryClaim(const QString& accessToken)
{
    const std::optional<QJsonObject> claims = decodeJwtPayload(accessToken);
    if (!claims)
        return std::nullopt;
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    // Up to the last second of year 9999; converting a larger double would be undefined.
    constexpr double latest = 253'402'300'799.0;
    // The negated test turns away zero, negative values and NaN alike; a missing claim is not a
    // double either.
    if (!exp.isDouble() || !(exp.toDouble() > 0) || exp.toDouble() > latest)
        return std::nullopt;
    // A fraction is cut off: 1700000000.9 becomes 1700000000.
    return QDateTime::fromSecsSinceEpoch(qint64(exp.toDouble()), Qt::UTC);
}

std::optional<QDateTime> accessTokenExpiry(const QString& accessToken, std::optional<qint64> expiresInSeconds,
                                           const QDateTime& now)
{
    // With 3600 the expiry is an hour after now; zero or less falls through to the claim.
    if (expiresInSeconds && *expiresInSeconds > 0)
        return now.toUTC().addSecs(*expiresInSeconds);
    return jwtExpiryClaim(accessToken);
}

} // namespace korvane
