#pragma once

#include "features/sync/data/delta_change_dto.h"

#include <QJsonValue>
#include <QString>
#include <vector>

namespace korvane {

// One page of changes, from the delta or the snapshot endpoint.
struct DeltaPage {
    std::vector<DeltaChangeDto> changes;
    qint64 nextCursor = 0;
    bool hasMore = false;

    // The text of the error for a page without a usable cursor.
    static const QString kMissingCursorMessage;

    // Reads a response body: the object under "data" when there is one, else the body.
    // Throws json::JsonFormatError for a missing or non-numeric "nextCursor" and for a
    // member of the wrong type; entries of "changes" that are not objects are skipped.
    static DeltaPage fromData(const QJsonValue& body);

    bool operator==(const DeltaPage&) const = default;
};

} // namespace korvane
