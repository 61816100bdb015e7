/*
 * Formats a completion as one line of text; localPath and refusal are left out, and a missing
 * itemId prints as null.
 */
#include "features/upload/domain/upload_completion.h"

namespace korvane {

QString UploadCompletion::toString() const
{
    return QStringLiteral("UploadCompletion(taskId=%1, driveId=%2, parentId=%3, fileName=%4, itemId=%5)")
        .arg(taskId, driveId, parentId, fileName, itemId.value_or(QStringLiteral("null")));
}

} // namespace korvane
