#pragma once

#include "features/sync/application/cut_download_retry.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace korvane {

// When the mirror pulls without being asked: on every poll; a moment after its own
// writes stop counting as its own (a few times in a row at most, should they keep being
// taken for its own); after a growing back-off while downloads keep being cut; and after
// a failed upload of a file of the folder, a few times in a row at most per file.
class FollowUpPulls {
public:
    static constexpr std::chrono::seconds pollPeriod { 300 };
    static constexpr int maxLooksAgainInARow = 3;
    static constexpr int maxUploadRetries = 3;
    using Pull = std::function<void(const QString& why)>;
    // Whether the pull is still wanted when its time comes.
    using StillWanted = std::function<bool()>;

    // The timers fire within context, never after it.
    FollowUpPulls(QObject* context, StillWanted pollWanted, Pull pull);

    void startPolling() { m_pollTimer.start(); }
    void stopPolling() { m_pollTimer.stop(); }
    // After a pull, or the changes it led to: one more once the mirror's recent writes
    // count as anyone's, when a look passed over one of them.
    void afterOwnWrites(bool passedOverOwnWrite, StillWanted wanted);
    // After a pull of the drive that cut this many downloads.
    void afterCutDownloads(int cut, StillWanted wanted);
    void resetCutRetry() { m_cutRetry.reset(); }
    // Whether a pull follows the failed upload of the file (it sends the file again); a
    // file that keeps failing waits for the pulls that come anyway instead of looping.
    bool afterUploadFailed(const QString& path) { return ++m_uploadFailures[path] <= maxUploadRetries; }
    void afterUploadSucceeded(const QString& path) { m_uploadFailures.remove(path); }

private:
    void pullLater(std::chrono::milliseconds delay, StillWanted wanted, const QString& why);

    QObject* m_context;
    Pull m_pull;
    QTimer m_pollTimer;
    int m_lookAgainInARow = 0;
    CutDownloadRetry m_cutRetry;
    // Failed uploads in a row per file.
    QHash<QString, int> m_uploadFailures;
};

} // namespace korvane
