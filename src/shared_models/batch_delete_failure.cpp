/*
 * Turns one JSON entry of a refusal list into a plain value, throwing on a bad entry so that no
 * half-read value is returned.
 */
#include "shared_models/batch_delete_failure.h"

#include "core/common/json_reader.h"

#include <QJsonObject>

namespace korvane {

BatchDeleteFailure BatchDeleteFailure::fromJson(const QJsonValue& entry, Id id)
{
    if (!entry.isObject())
        throw json::JsonFormatError(QStringLiteral("entrée 'failed' : objet attendu"));
    const QJsonObject o = entry.toObject();
    BatchDeleteFailure f;
    const QJsonValue idValue = o.value(u"id");
    // A null id counts as absent, but a number still reaches requireString() and is refused in
    // both modes.
    f.id = id == Id::emptyWhenAbsent && (idValue.isUndefined() || idValue.isNull()) ? QString()
                                                                                       : json::requireString(o, u"id");
    f.errorCode = json::string(o, u"errorCode", QStringLiteral("INTERNAL_ERROR"));
    f.message = json::string(o, u"message");
    return f;
}

} // namespace korvane
