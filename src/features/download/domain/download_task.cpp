/*
 * Computes the progress fraction; 150 bytes received of an announced 100 still give 1.
 */
#include "features/download/domain/download_task.h"

#include <algorithm>

namespace korvane {

double DownloadTask::progress() const
{
    if (totalBytes <= 0)
        return 0.0;
    return std::clamp(double(transferredBytes) / double(totalBytes), 0.0, 1.0);
}

} // namespace korvane
