#include "core/storage/token_expiry.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace korvane {

std::optional<QDateTime> jwtExpiryClaim(const QString& accessToken)
{
    const QStringList parts = accessToken.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
                                                            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonValue exp = QJsonDocument::fromJson(*decoded).object().value(QStringLiteral("exp"));
    if (!exp.isDouble() || exp.toDouble() <= 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(exp.toDouble()), Qt::UTC);
}

std::optional<QDateTime> accessTokenExpiry(const QString& accessToken, std::optional<qint64> expiresInSeconds,
                                           const QDateTime& now)
{
    if (expiresInSeconds && *expiresInSeconds > 0)
        return now.toUTC().addSecs(*expiresInSeconds);
    return jwtExpiryClaim(accessToken);
}

} // namespace korvane
