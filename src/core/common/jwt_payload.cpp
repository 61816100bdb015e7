/*
 * Extracts the middle part of a token as a JSON object through strict steps: split, base64url,
 * UTF-8, JSON. A failure at any step gives nullopt, never a partial result.
 */
#include "core/common/jwt_payload.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QStringList>

namespace korvane {

std::optional<QJsonObject> decodeJwtPayload(const QString& token)
{
    if (token.isEmpty())
        return std::nullopt;
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray encoded = parts.at(1).toLatin1();
    // Four characters carry three bytes; a single one left over holds 6 bits, less than a byte, so
    // no padding can complete it. A remainder of 2 gets "==", of 3 "=".
    if (encoded.size() % 4 == 1)
        return std::nullopt;
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a UTF-8 sequence cut off at the end an error instead of being held back for
    // a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace korvane
