/*
 * Builds one change from a JSON object, putting each member through the same steps: is it given,
 * has it the right type, then convert. A throw drops the partly filled change, so callers get a
 * complete one or none.
 */
#include "features/sync/data/delta_change_dto.h"

#include "core/common/json_reader.h"

#include <QJsonValue>

namespace korvane {

namespace {

// Present and not null: the member's value must then have the expected type.
bool deltaMemberGiven(const QJsonObject& json, QStringView key)
{
    // A missing key reads as undefined and an explicit null as null; both must be tested for the
    // two to count as absent.
    const QJsonValue value = json.value(key);
    return !value.isUndefined() && !value.isNull();
}

json::JsonFormatError deltaTypeError(QStringView key)
{
    return json::JsonFormatError(QStringLiteral("Réponse delta : type inattendu pour « %1 ».").arg(key));
}

} // namespace

DeltaChangeDto DeltaChangeDto::fromJson(const QJsonObject& json)
{
    DeltaChangeDto change;
    if (deltaMemberGiven(json, u"sequenceNumber")) {
        const std::optional<qint64> sequence = json::truncatedInt64(json.value(u"sequenceNumber"));
        if (!sequence)
            throw deltaTypeError(u"sequenceNumber");
        change.sequenceNumber = *sequence;
    }
    // An empty string counts as given: it replaces the default "ITEM_UPDATED" rather than falling
    // back to it.
    if (deltaMemberGiven(json, u"changeType")) {
        if (!json.value(u"changeType").isString())
            throw deltaTypeError(u"changeType");
        change.changeType = json.value(u"changeType").toString();
    }
    if (deltaMemberGiven(json, u"itemId")) {
        if (!json.value(u"itemId").isString())
            throw deltaTypeError(u"itemId");
        change.itemId = json.value(u"itemId").toString();
    }
    if (deltaMemberGiven(json, u"payload")) {
        if (!json.value(u"payload").isObject())
            throw deltaTypeError(u"payload");
        change.payload = json.value(u"payload").toObject();
    }
    return change;
}

} // namespace korvane
