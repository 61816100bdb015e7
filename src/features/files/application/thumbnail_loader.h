#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/single_flight.h"
#include "features/files/application/fetch_slot_pool.h"
#include "features/files/application/lru_cache.h"
#include "features/files/data/preview_types.h"
#include "shared_models/drive_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

class PreviewRemoteDatasource;
class ThumbnailRequest;
class ThumbnailRetryTimer;

// Finds the pictures of thumbnails: a server preview, the raw content of a small SVG,
// an excerpt of a small text file, or nothing (the icon is shown). One per session:
// its caches are shared by every thumbnail, keyed by drive, item and content identity,
// and emptied at sign-out. At most six fetches run at once, identical preview requests
// are merged, previews still being generated are asked for again after 2, 4, 8, 16 and
// 32 s, and the preview states of a whole folder are learnt in batches of 200.
// Everything runs on the UI thread.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kFetchSlots = 6;
    static constexpr qsizetype kMaxCachedPictures = 200;
    static constexpr qint64 kMaxCachedBytes = 32 * 1024 * 1024;
    static constexpr qsizetype kMaxCachedSnippets = 200;
    static constexpr int kMaxRetries = 5;
    static constexpr int kPreloadChunk = 200;

    explicit ThumbnailLoader(PreviewRemoteDatasource& previews, QObject* parent = nullptr);
    ThumbnailLoader(PreviewRemoteDatasource& previews, ThumbnailRetryTimer& timer, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The delay before retry n (1 to 5): 2, 4, 8, 16, then 32 s.
    static std::chrono::seconds retryDelay(int retry);

    // A thumbnail shown from now on, loading at once.
    std::unique_ptr<ThumbnailRequest> request(const DriveItem& item, int side, PreviewSize size = PreviewSize::small);

    // Learns the preview states of the items in batches, so that thumbnails whose
    // preview does not exist ask for nothing. Never fails: an error stops it quietly.
    QCoro::Task<> preloadThumbnailStatuses(QList<DriveItem> items, PreviewSize size = PreviewSize::small);

    // Tells whether a document's picture is a blank page (decoding is a UI matter, so
    // the application composes it in). Without one, no document counts as blank.
    using BlankDetector = std::function<QCoro::Task<bool>(QByteArray bytes)>;
    void setBlankDetector(BlankDetector detector) { m_blankDetector = std::move(detector); }

    // Empties every cache (at sign-out).
    void clearThumbnailCache();

    // Measures, for the owner's figures and tests.
    int runningFetches() const { return m_slots->running(); }
    int peakRunningFetches() const { return m_slots->peak(); }
    qsizetype cachedPictures() const { return m_pictures.size(); }
    qint64 cachedPictureBytes() const { return m_pictures.totalCost(); }
    qsizetype cachedSnippets() const { return m_snippets.size(); }
    qsizetype preloadedStatuses() const { return m_preloaded.size(); }
    std::optional<bool> blankDocumentOutcome(const QString& key) const;

private:
    friend class ThumbnailRequest;

    void load(ThumbnailRequest& request);
    void show(ThumbnailRequest& request, std::optional<QByteArray> bytes, std::optional<QString> snippet);
    void setLoading(ThumbnailRequest& request, bool loading);
    void putPicture(const QString& key, std::optional<QByteArray> bytes);
    void scheduleRetryOrGiveUp(ThumbnailRequest& request);
    void startAttempt(ThumbnailRequest& request);
    void startContentFallback(ThumbnailRequest& request);
    void maybeDetectBlankDocument(ThumbnailRequest& request, const QByteArray& bytes);
    QCoro::Task<> detectBlankDocument(
        ThumbnailRequest* request, LifetimeGuard::Watch shown, QString key, QByteArray bytes);

    QCoro::Task<> attempt(ThumbnailRequest* request, LifetimeGuard::Watch shown);
    QCoro::Task<> loadImageContentFallback(ThumbnailRequest* request, LifetimeGuard::Watch shown);
    QCoro::Task<> loadRawSvg(ThumbnailRequest* request, LifetimeGuard::Watch shown);
    QCoro::Task<> loadTextSnippet(ThumbnailRequest* request, LifetimeGuard::Watch shown);
    QCoro::Task<PreviewFetch> pooledPreview(QString key, DriveItem item, PreviewSize size);
    QCoro::Task<PreviewFetch> fetchPreviewInSlot(DriveItem item, PreviewSize size);
    QCoro::Task<QByteArray> fetchContentInSlot(DriveItem item, qint64 maxBytes);

    PreviewRemoteDatasource& m_previews;
    ThumbnailRetryTimer& m_timer;
    // Shared with running fetches, which release their slot even after the loader went.
    std::shared_ptr<FetchSlotPool> m_slots;
    // Absent values are negative entries: the item has no picture (or excerpt).
    LruCache<std::optional<QByteArray>> m_pictures;
    LruCache<std::optional<QString>> m_snippets;
    QHash<QString, BatchPreviewItemState> m_preloaded;
    QHash<QString, std::shared_ptr<SingleFlight<PreviewFetch>>> m_sharedFetches;
    BlankDetector m_blankDetector;
    // Never trimmed: one flag per document version seen.
    QHash<QString, bool> m_blankDocuments;
    QSet<QString> m_blankProbes;
    LifetimeGuard m_guard;
};

} // namespace korvane
