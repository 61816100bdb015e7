#pragma once

#include "shared_models/batch_delete_failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QStringView>

namespace korvane {

// The answer of a batch delete: the ids deleted and the items refused.
struct BatchDeleteResult {
    QStringList deleted;
    QList<BatchDeleteFailure> failed;

    // Reads the payload object: "deleted" (list of texts) and "failed" (list of
    // entries), each absent meaning empty. A wrong type throws json::JsonFormatError.
    static BatchDeleteResult fromJson(const QJsonObject& payload);

    bool operator==(const BatchDeleteResult&) const = default;
};

// Reads a payload's "failed" list (absent: empty); shared by the batch results.
QList<BatchDeleteFailure> readBatchFailures(
    const QJsonObject& payload, BatchDeleteFailure::Id id = BatchDeleteFailure::Id::required);
// A payload's list under `key`: absent or null gives an empty list, another type
// throws json::JsonFormatError.
QJsonArray readBatchList(const QJsonObject& payload, QStringView key);

} // namespace korvane
