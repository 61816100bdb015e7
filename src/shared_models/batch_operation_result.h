#pragma once

#include "shared_models/batch_delete_failure.h"

#include <QJsonObject>
#include <QList>

namespace korvane {

// The answer of a batch move or copy; the items that succeeded are not kept (the data
// source reads and checks them, the item model being the files feature's).
struct BatchOperationResult {
    QList<BatchDeleteFailure> failed;

    // Reads the payload's "failed" list (absent: empty; an entry without "id" names no
    // item); a wrong type throws json::JsonFormatError.
    static BatchOperationResult fromJson(const QJsonObject& payload);

    bool operator==(const BatchOperationResult&) const = default;
};

} // namespace korvane
