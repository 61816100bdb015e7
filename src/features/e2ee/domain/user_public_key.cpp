/*
 * Builds a UserPublicKey from one JSON object of the service. Texts are read strictly and dates
 * leniently: a label of 5 throws, while a createdAt of 5 is replaced by the clock's time.
 */
#include "features/e2ee/domain/user_public_key.h"

#include "core/common/clock.h"
#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

#include <QJsonObject>
#include <QJsonValue>

namespace korvane {

namespace {

// Absent or null gives none; a text gives the text; anything else is malformed.
std::optional<QString> userKeyText(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw json::JsonFormatError(QStringLiteral("Cle publique illisible : \"%1\" n'est pas un texte").arg(key));
    return value.toString();
}

std::optional<QDateTime> userKeyDate(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

} // namespace

UserPublicKey UserPublicKey::fromJson(const QJsonObject& json, const Clock& clock)
{
    UserPublicKey key;
    std::optional<QString> fingerprint = userKeyText(json, u"fingerprint");
    // The second name is tried only when the first is absent or null; an empty "fingerprint" is a
    // text and stands.
    if (!fingerprint)
        fingerprint = userKeyText(json, u"keyFingerprint");
    key.fingerprint = fingerprint.value_or(QString());
    const QJsonValue algorithm = json.value(u"algorithm");
    key.algorithm = algorithm.isString() ? keyAlgorithmFromWire(algorithm.toString()) : KeyAlgorithm::unknown;
    // The substitute is the time of reading, so one answer without a date, read twice, can give
    // two keys that compare unequal.
    key.createdAt = userKeyDate(json, u"createdAt").value_or(clock.nowUtc());
    key.revokedAt = userKeyDate(json, u"revokedAt");
    key.label = userKeyText(json, u"label");
    return key;
}

} // namespace korvane
