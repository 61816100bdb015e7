#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

namespace korvane {

class DownloadManager;
struct DownloadProgress;

// Settles once on the first report of an item's download that ends it: done as
// success, failed or canceled as failure, or failure when the limit runs out first.
// Reports that arrive while `armed` is false (before the request was queued) are
// ignored, so an older outcome of the same item read back late does not count.
class DownloadOutcomeWaiter : public QObject {
    Q_OBJECT
public:
    DownloadOutcomeWaiter(DownloadManager& downloads, QString itemId, std::chrono::milliseconds limit);

    void arm();
    bool isSettled() const { return m_settled; }
    bool succeeded() const { return m_succeeded; }

Q_SIGNALS:
    void settled();

private:
    void onProgress(const DownloadProgress& progress);
    void settle(bool success);

    QString m_itemId;
    QTimer m_limit;
    bool m_armed = false;
    bool m_settled = false;
    bool m_succeeded = false;
};

} // namespace korvane
