/*
 * Reads batch answers strictly: one malformed entry throws and discards the whole result.
 * readBatchList() checks the list's type, and its callers then check each entry.
 */
#include "shared_models/batch_delete_result.h"

#include "core/common/json_reader.h"

#include <QJsonArray>

namespace korvane {

QJsonArray readBatchList(const QJsonObject& payload, QStringView key)
{
    // A missing key yields an undefined value, distinct from an explicit null.
    const QJsonValue v = payload.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw json::JsonFormatError(QStringLiteral("champ '%1' : liste attendue").arg(key));
    return v.toArray();
}

QList<BatchDeleteFailure> readBatchFailures(const QJsonObject& payload, BatchDeleteFailure::Id id)
{
    QList<BatchDeleteFailure> failed;
    for (const QJsonValue& entry : readBatchList(payload, u"failed"))
        failed.append(BatchDeleteFailure::fromJson(entry, id));
    return failed;
}

BatchDeleteResult BatchDeleteResult::fromJson(const QJsonObject& payload)
{
    BatchDeleteResult r;
    for (const QJsonValue& id : readBatchList(payload, u"deleted")) {
        // The check is needed because toString() would turn a number into an empty id without an
        // error.
        if (!id.isString())
            throw json::JsonFormatError(QStringLiteral("champ 'deleted' : liste de textes attendue"));
        r.deleted.append(id.toString());
    }
    // The default mode applies, so a refused deletion without an id throws.
    r.failed = readBatchFailures(payload);
    return r;
}

} // namespace korvane
