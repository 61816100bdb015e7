#pragma once

#include "features/files/data/preview_types.h"
#include "shared_models/drive_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <chrono>
#include <functional>

class QTimer;

namespace korvane {

class PreviewRemoteDatasource;
class ZoomableView;

// The details panel's zoomable preview of an image file. A preview still generated, a
// server error or a lost connection is asked again after 2, 4, 8, 16 and 32 s, silently;
// after that, or when the service says there is none, "Apercu indisponible" shows.
class PreviewImageView : public QWidget {
    Q_OBJECT
public:
    // Schedules one call after a delay; the default is a single-shot timer of the view.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> run)>;

    PreviewImageView(
        PreviewRemoteDatasource& previews, DriveItem item, PreviewSize size = PreviewSize::medium, QWidget* parent = nullptr);

    // Another id starts afresh (pending retry cancelled); the same id keeps everything.
    void setItem(DriveItem item);
    // For tests: the retry timer is theirs.
    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }

    bool hasImage() const { return !m_bytes.isEmpty(); }
    bool hasFailed() const { return m_failed; }
    int retriesScheduled() const { return m_retries; }

    static constexpr int kMaxRetries = 5;

private:
    void attempt();
    QCoro::Task<> fetch(int generation);
    QCoro::Task<> decode(QByteArray bytes, int generation);
    void scheduleRetry();
    void showLoading();
    void showFailed();

    PreviewRemoteDatasource& m_previews;
    DriveItem m_item;
    PreviewSize m_size;
    Scheduler m_scheduler;
    QTimer* m_retryTimer;
    QByteArray m_bytes;
    bool m_failed = false;
    int m_retries = 0;
    int m_generation = 0;
    QWidget* m_content = nullptr;
    ZoomableView* m_view = nullptr;
};

} // namespace korvane
