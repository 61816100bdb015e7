#pragma once

#include "data_engine/download_progress.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace korvane {

class OpenerDownloads;

// The end of one item's download as the opener waits for it: done, failed, canceled,
// or no end within the time limit. It listens from its construction, so an end that
// comes while the request is still being queued is kept.
class OpenerDownloadWaiter : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        // None: the time limit passed first.
        std::optional<DownloadProgress> progress;
        bool timedOut() const { return !progress.has_value(); }
    };

    OpenerDownloadWaiter(
        OpenerDownloads& downloads, QString itemId, std::chrono::milliseconds limit, QObject* parent = nullptr);

    // Starts the time limit; called once the request is queued.
    void startClock();
    QCoro::Task<Outcome> wait();

Q_SIGNALS:
    void ended();

private:
    void finish(Outcome outcome);

    QString m_itemId;
    std::chrono::milliseconds m_limit;
    QTimer m_timer;
    std::optional<Outcome> m_outcome;
};

} // namespace korvane
