#pragma once

#include <QString>

namespace korvane {

// State of one download task; done, failed and canceled end it.
enum class DownloadState { Queued, Running, Paused, Failed, Done, Canceled };

// The stored form in download_queue.state: the value's name.
QString downloadStateName(DownloadState state);
// "DownloadState." followed by the name.
QString downloadStateText(DownloadState state);
// A stored name back to its value; any other text is queued.
DownloadState downloadStateFromDb(QStringView name);

} // namespace korvane
