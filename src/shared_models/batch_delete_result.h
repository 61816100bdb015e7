#pragma once

#include "shared_models/batch_delete_failure.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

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
QList<BatchDeleteFailure> readBatchFailures(const QJsonObject& payload);

} // namespace korvane
