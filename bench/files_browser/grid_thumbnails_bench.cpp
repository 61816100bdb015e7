// The browser's grid of a folder of 5,000 pictures, scrolled from top to bottom a page
// at a time against the loopback fake service, whose previews are real JPEG files. At
// each page the thumbnails on screen are waited for. Reports the most preview fetches
// that ran at once, the largest memory the picture cache held (and its entries), the
// requests made, the longest single paint of the grid (decoding runs on workers), the
// time of one scroll step (moving the view a page and painting it), the laying out of
// the 5,000 cards, and the longest time the UI thread went without serving its events.
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/data/preview_remote_datasource.h"
#include "features/files/presentation/files_grid_view.h"
#include "platform_adapter/in_memory_preferences.h"
#include "services/network/http_client.h"
#include "support/fake_previews.h"
#include "support/fake_service.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

using namespace korvane;
using namespace korvane::test;

namespace {

constexpr int kItems = 5'000;
const QSize kWindow(1400, 860);

QByteArray jpeg(int seed)
{
    QImage image(QSize(256, 192), QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 220));
    QPainter painter(&image);
    painter.setBrush(QColor::fromHsv(seed * 53 % 360, 200, 160));
    painter.drawEllipse(QRect(40 + seed % 80, 30, 120, 120));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

struct Figures {
    int peakInFlight = 0;
    qint64 peakCacheBytes = 0;
    qsizetype peakCacheEntries = 0;
    qsizetype previewRequests = 0;
    qsizetype batchRequests = 0;
    qint64 longestPaintUs = 0;
    qsizetype peakLiveThumbnails = 0;
    qint64 layoutUs = 0;
    qint64 scrollStepTotalUs = 0;
    qint64 longestScrollStepUs = 0;
    int scrollSteps = 0;
    qint64 longestStallUs = 0;
    qint64 scrollStepCpuTotalUs = 0;
    qint64 longestScrollStepCpuUs = 0;
};

// CPU time of the calling thread: what the UI thread itself spent, whatever else the
// machine runs meanwhile.
qint64 threadCpuUs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The longest interval between two turns of the UI thread's event loop, measured by a
// timer that asks for a turn every millisecond.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestUs = std::max(m_longestUs, m_since.nsecsElapsed() / 1000);
            m_since.restart();
        });
        m_since.start();
        m_timer.start();
    }
    qint64 longestUs() const { return m_longestUs; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longestUs = 0;
};

Figures scrollGrid()
{
    // The service answers from a thread of its own, so that the UI thread's figures are
    // the grid's and not the fake server's.
    QThread serverThread;
    serverThread.start();
    FakeService service;
    service.setBodiesLogged(false);
    FakePreviews previews;
    QList<DriveItem> items;
    items.reserve(kItems);
    QList<QByteArray> pictures;
    for (int i = 0; i < 64; ++i)
        pictures.append(jpeg(i));
    for (int i = 0; i < kItems; ++i) {
        DriveItem item;
        item.id = QStringLiteral("p%1").arg(i);
        item.driveId = QStringLiteral("d1");
        item.name = QStringLiteral("Photo %1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        item.mimeType = QStringLiteral("image/jpeg");
        item.size = 3'000'000;
        item.scanStatus = ScanStatus::Clean;
        item.dlpStatus = DlpStatus::Clean;
        item.contentHash = QStringLiteral("h%1").arg(i);
        items.append(item);
        // Each preview its own copy, so the cache holds real bytes.
        QByteArray bytes = pictures.at(i % pictures.size());
        bytes.detach();
        previews.items.insert(item.id, { 200, bytes, {}, QStringLiteral("READY") });
    }
    previews.serve(service);
    service.moveToThread(&serverThread);
    bool started = false;
    QMetaObject::invokeMethod(
        &service, [&service, &started] { started = service.start(); }, Qt::BlockingQueuedConnection);
    if (!started)
        qFatal("the loopback service could not start");
    HttpClientOptions options;
    options.baseUrl = service.baseUrl();
    HttpClient client(options);
    PreviewRemoteDatasource remote(client);
    ThumbnailLoader loader(remote);
    InMemoryPreferences preferences;
    ViewModeCubit viewMode(preferences);
    DeletionBroadcaster deletions;
    SelectionCubit selection(deletions);
    FilesGridView grid(selection, viewMode, &loader);
    grid.resize(kWindow);
    grid.show();
    Figures figures;
    QElapsedTimer layout;
    layout.start();
    grid.setFolder(items, false);
    figures.layoutUs = layout.nsecsElapsed() / 1000;
    const StallProbe stalls;
    const auto sample = [&] {
        figures.peakInFlight = std::max(figures.peakInFlight, loader.runningFetches());
        figures.peakCacheBytes = std::max(figures.peakCacheBytes, loader.cachedPictureBytes());
        figures.peakCacheEntries = std::max(figures.peakCacheEntries, loader.cachedPictures());
        figures.peakLiveThumbnails = std::max(figures.peakLiveThumbnails, grid.liveThumbnails());
    };
    QScrollBar* bar = grid.verticalScrollBar();
    while (true) {
        QElapsedTimer paint;
        paint.start();
        grid.viewport()->repaint();
        figures.longestPaintUs = std::max(figures.longestPaintUs, paint.nsecsElapsed() / 1000);
        // The page's thumbnails: wait while fetches run (bounded, never a fixed sleep).
        QElapsedTimer wait;
        wait.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            sample();
        } while ((loader.runningFetches() > 0) && wait.elapsed() < 5000);
        if (bar->value() >= bar->maximum())
            break;
        QElapsedTimer step;
        step.start();
        const qint64 cpuBefore = threadCpuUs();
        bar->setValue(bar->value() + grid.viewport()->height());
        grid.viewport()->repaint();
        const qint64 stepUs = step.nsecsElapsed() / 1000;
        const qint64 stepCpuUs = threadCpuUs() - cpuBefore;
        figures.scrollStepCpuTotalUs += stepCpuUs;
        figures.longestScrollStepCpuUs = std::max(figures.longestScrollStepCpuUs, stepCpuUs);
        figures.scrollStepTotalUs += stepUs;
        figures.longestScrollStepUs = std::max(figures.longestScrollStepUs, stepUs);
        ++figures.scrollSteps;
    }
    figures.longestStallUs = stalls.longestUs();
    selection.close();
    // The service goes back to this thread to be destroyed here, with its server.
    QMetaObject::invokeMethod(
        &service, [&service] { service.moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    figures.previewRequests = service.requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:i/preview")).size();
    figures.batchRequests
        = service.requestsTo("POST", QStringLiteral("/api/v1/drives/:d/previews/batch-status")).size();
    return figures;
}

void BM_GridOf5000Pictures(benchmark::State& state)
{
    Figures figures;
    for (auto _ : state)
        figures = scrollGrid();
    state.counters["peak_fetches_in_flight"] = figures.peakInFlight;
    state.counters["peak_cache_MiB"] = double(figures.peakCacheBytes) / (1024.0 * 1024.0);
    state.counters["peak_cache_entries"] = double(figures.peakCacheEntries);
    state.counters["peak_live_thumbnails"] = double(figures.peakLiveThumbnails);
    state.counters["preview_requests"] = double(figures.previewRequests);
    state.counters["batch_requests"] = double(figures.batchRequests);
    state.counters["longest_paint_ms"] = double(figures.longestPaintUs) / 1000.0;
    state.counters["layout_5000_ms"] = double(figures.layoutUs) / 1000.0;
    state.counters["scroll_steps"] = figures.scrollSteps;
    state.counters["mean_scroll_step_ms"]
        = figures.scrollSteps > 0 ? double(figures.scrollStepTotalUs) / figures.scrollSteps / 1000.0 : 0.0;
    state.counters["longest_scroll_step_ms"] = double(figures.longestScrollStepUs) / 1000.0;
    state.counters["mean_scroll_step_cpu_ms"]
        = figures.scrollSteps > 0 ? double(figures.scrollStepCpuTotalUs) / figures.scrollSteps / 1000.0 : 0.0;
    state.counters["longest_scroll_step_cpu_ms"] = double(figures.longestScrollStepCpuUs) / 1000.0;
    state.counters["longest_ui_stall_ms"] = double(figures.longestStallUs) / 1000.0;
}

BENCHMARK(BM_GridOf5000Pictures)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
