#pragma once

#include <QString>

namespace korvane {

// What the screens show of a task; the order is fixed (the transfers panel sorts by it).
enum class UploadStatus { queued, uploading, paused, completed, failed, canceled };

// The texts of the upload_queue.state column.
namespace upload_state {
inline const QString queued = QStringLiteral("queued");
inline const QString running = QStringLiteral("running");
inline const QString done = QStringLiteral("done");
inline const QString failed = QStringLiteral("failed");
inline const QString canceled = QStringLiteral("canceled");
// Understood when read; nothing writes it.
inline const QString paused = QStringLiteral("paused");
} // namespace upload_state

// "running" is uploading, "done" completed; any text it does not know reads as queued.
UploadStatus uploadStatusFromState(const QString& state);

} // namespace korvane
