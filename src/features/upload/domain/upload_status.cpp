/*
 * Maps a stored state text to the status shown, by exact, case-sensitive comparison.
 */
#include "features/upload/domain/upload_status.h"

namespace korvane {

UploadStatus uploadStatusFromState(const QString& state)
{
    if (state == upload_state::running)
        return UploadStatus::uploading;
    if (state == upload_state::paused)
        return UploadStatus::paused;
    if (state == upload_state::done)
        return UploadStatus::completed;
    if (state == upload_state::failed)
        return UploadStatus::failed;
    if (state == upload_state::canceled)
        return UploadStatus::canceled;
    // Reached by "queued" itself as well as by empty or unknown text.
    return UploadStatus::queued;
}

} // namespace korvane
