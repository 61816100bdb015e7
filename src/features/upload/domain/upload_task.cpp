/*
 * Computes the fraction sent from a task's two byte counts.
 */
#include "features/upload/domain/upload_task.h"

#include <algorithm>

namespace korvane {

double UploadTask::progress() const
{
    if (totalBytes < 1)
        return 0.0;
    // 150 of 100 bytes still gives 1.0.
    return std::clamp(double(uploadedBytes) / double(totalBytes), 0.0, 1.0);
}

} // namespace korvane
