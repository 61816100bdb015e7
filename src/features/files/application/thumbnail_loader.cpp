/*
 * Loads file thumbnails and writes them into ThumbnailRequest objects. load() picks a path by file
 * type: raw SVG content, a text snippet, or a preview from the service, with an image's own
 * content as fallback. Results land in bounded caches, where an empty value records that there is
 * nothing to show. Fetches share one slot pool, and previews with the same key share one flight. A
 * coroutine given a request checks after its await that the loader and the request still exist
 * before it touches them.
 */
#include "features/files/application/thumbnail_loader.h"

#include "core/common/fire_and_forget.h"
#include "core/common/uncaught_error.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_retry_timer.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/data/files_log.h"
#include "features/files/data/preview_remote_datasource.h"
#include "features/files/domain/document_placeholder_kind.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <limits>

namespace korvane {

using namespace thumbnail_rules;

namespace {

// Releases a fetch slot when the fetch ends, however it ends.
class SlotLease {
public:
    // Make one only after acquire() has completed: the destructor releases a slot without checking
    // that one was taken.
    explicit SlotLease(std::shared_ptr<FetchSlotPool> pool)
        : m_pool(std::move(pool))
    {
    }
    ~SlotLease() { m_pool->release(); }
    // A copy would release the same slot twice.
    SlotLease(const SlotLease&) = delete;
    SlotLease& operator=(const SlotLease&) = delete;

private:
    // Shared ownership lets the release reach the pool even when the loader has been destroyed
    // during the fetch.
    std::shared_ptr<FetchSlotPool> m_pool;
};

} // namespace

ThumbnailLoader::ThumbnailLoader(PreviewRemoteDatasource& previews, QObject* parent)
    : ThumbnailLoader(previews, ThumbnailRetryTimer::system(), parent)
{
}

// Pictures are bounded by number and by total bytes, a remembered absence costing no bytes.
// Snippets are bounded by number alone: their cost is always 0, so the cost bound is never
// reached.
ThumbnailLoader::ThumbnailLoader(PreviewRemoteDatasource& previews, ThumbnailRetryTimer& timer, QObject* parent)
    : QObject(parent)
    , m_previews(previews)
    , m_timer(timer)
    , m_slots(std::make_shared<FetchSlotPool>(kFetchSlots))
    , m_pictures(kMaxCachedPictures, kMaxCachedBytes,
          [](const std::optional<QByteArray>& bytes) { return bytes ? qint64(bytes->size()) : qint64(0); })
    , m_snippets(kMaxCachedSnippets, std::numeric_limits<qint64>::max(),
          [](const std::optional<QString>&) { return qint64(0); })
{
}

ThumbnailLoader::~ThumbnailLoader() = default;

std::chrono::seconds ThumbnailLoader::retryDelay(int retry)
{
    // The delay doubles with each retry, starting at 1 << 1 = 2 s, and stops growing at
    // kMaxRetries. The clamp makes 0 or a negative number count as 1, which keeps the shift valid.
    return std::chrono::seconds(qint64(1) << std::clamp(retry, 1, kMaxRetries));
}

std::unique_ptr<ThumbnailRequest> ThumbnailLoader::request(const DriveItem& item, int side, PreviewSize size)
{
    std::unique_ptr<ThumbnailRequest> request(new ThumbnailRequest(*this, item, side, size));
    // A cached result is already in the request when the caller receives it; otherwise the state
    // is filled in later.
    load(*request);
    return request;
}

// Requests keep what they already show; the clearing affects later loads.
void ThumbnailLoader::clearThumbnailCache()
{
    m_pictures.clear();
    m_snippets.clear();
    m_preloaded.clear();
    m_blankDocuments.clear();
    m_blankProbes.clear();
}

// None means that no probe has finished for this key. A probe that failed answers false, like a
// page that is not blank.
std::optional<bool> ThumbnailLoader::blankDocumentOutcome(const QString& key) const
{
    const auto found = m_blankDocuments.constFind(key);
    return found == m_blankDocuments.constEnd() ? std::nullopt : std::optional(*found);
}

void ThumbnailLoader::show(ThumbnailRequest& request, std::optional<QByteArray> bytes, std::optional<QString> snippet)
{
    ThumbnailState state = request.state();
    // Applies the outcome of an earlier probe at once, so a known blank page does not appear as a
    // picture first. Without bytes there is no page to replace, and the flag is false.
    state.blankDocument = bytes && m_blankDocuments.value(thumbnailCacheKey(request.item()), false);
    state.bytes = std::move(bytes);
    state.snippet = std::move(snippet);
    state.loading = false;
    request.setState(state);
}

void ThumbnailLoader::setLoading(ThumbnailRequest& request, bool loading)
{
    ThumbnailState state = request.state();
    state.loading = loading;
    request.setState(state);
}

void ThumbnailLoader::putPicture(const QString& key, std::optional<QByteArray> bytes)
{
    m_pictures.put(key, std::move(bytes));
}

void ThumbnailLoader::load(ThumbnailRequest& request)
{
    const DriveItem& item = request.item();
    // The request keeps its initial state here; nothing is fetched or cached.
    if (item.isFolder() || isPreviewBlockedByPolicy(item))
        return;
    const QString key = thumbnailCacheKey(item);
    if (isSvg(item)) {
        // A null pointer means nothing is known yet, while a pointer to an empty optional means an
        // earlier load found nothing. The second case is shown as it is, without a new fetch.
        if (const std::optional<QByteArray>* cached = m_pictures.touch(key)) {
            show(request, *cached, std::nullopt);
            return;
        }
        if (item.size <= kMaxSvgBytes) {
            setLoading(request, true);
            fireAndForget(loadRawSvg(&request, request.m_shown.watch()), QStringLiteral("miniature"));
        }
        return;
    }
    // A smaller tile skips the snippet and goes on to the service's preview, if the type has one.
    if (isText(item) && request.side() >= kMinTextSide) {
        if (const std::optional<QString>* cached = m_snippets.touch(key)) {
            show(request, std::nullopt, *cached);
            return;
        }
        if (item.size <= kMaxTextBytes) {
            setLoading(request, true);
            fireAndForget(loadTextSnippet(&request, request.m_shown.watch()), QStringLiteral("miniature"));
        }
        return;
    }
    if (!isPreviewableMime(item))
        return;
    if (const std::optional<QByteArray>* cached = m_pictures.touch(key)) {
        // The pointer is valid only while the entry stays in the cache; the copy does not depend
        // on it.
        const std::optional<QByteArray> bytes = *cached;
        show(request, bytes, std::nullopt);
        if (bytes)
            maybeDetectBlankDocument(request, *bytes);
        return;
    }
    // take() removes the status, so it steers a single load; the next one asks the service unless
    // a new status was preloaded.
    const std::optional<BatchPreviewItemState> preloaded
        = m_preloaded.contains(key) ? std::optional(m_preloaded.take(key)) : std::nullopt;
    if (!preloaded) {
        startAttempt(request);
        return;
    }
    switch (*preloaded) {
    // A status carries no picture, so even a ready one needs a fetch.
    case BatchPreviewItemState::ready:
    case BatchPreviewItemState::none:
        startAttempt(request);
        return;
    // The preview is not there yet, so the first fetch waits for a retry delay instead of being
    // spent at once.
    case BatchPreviewItemState::pending:
    case BatchPreviewItemState::generating:
        setLoading(request, false);
        if (request.state().retries < kMaxRetries)
            scheduleRetryOrGiveUp(request);
        return;
    // Treated as final for the preview. An image can still be drawn from its own content; for
    // other types the absence is cached, so later loads do not ask again.
    case BatchPreviewItemState::unsupported:
    case BatchPreviewItemState::failed:
    case BatchPreviewItemState::unavailable:
        if (isImage(item))
            startContentFallback(request);
        else
            putPicture(key, std::nullopt);
        return;
    // Unlike the states above, this one does not lead to an image's own content.
    case BatchPreviewItemState::blocked:
        putPicture(key, std::nullopt);
        return;
    }
}

void ThumbnailLoader::startAttempt(ThumbnailRequest& request)
{
    setLoading(request, true);
    // The watch travels with the raw pointer: after a suspension the pointer may be used only
    // while the watch still holds.
    fireAndForget(attempt(&request, request.m_shown.watch()), QStringLiteral("miniature"));
}

void ThumbnailLoader::startContentFallback(ThumbnailRequest& request)
{
    setLoading(request, true);
    fireAndForget(loadImageContentFallback(&request, request.m_shown.watch()), QStringLiteral("miniature"));
}

void ThumbnailLoader::scheduleRetryOrGiveUp(ThumbnailRequest& request)
{
    ThumbnailState state = request.state();
    // The retries are spent. An image gets a last chance through its content; another type stops
    // loading, and as nothing is cached for it, a new request starts afresh.
    if (state.retries >= kMaxRetries) {
        if (isImage(request.item())) {
            startContentFallback(request);
        } else {
            state.loading = false;
            request.setState(state);
        }
        return;
    }
    // Counted before the delay is computed: the first failure sets retries to 1 and waits 2 s.
    ++state.retries;
    state.loading = false;
    request.setState(state);
    // A new context object for each retry, owned by the request: it is destroyed with the request
    // or replaced by the next retry.
    request.m_retry = std::make_unique<QObject>();
    // The callback runs later and the raw pointer cannot tell whether the request still exists, so
    // the watch is captured with it and tested first.
    ThumbnailRequest* retried = &request;
    const LifetimeGuard::Watch shown = request.m_shown.watch();
    m_timer.start(retryDelay(state.retries), request.m_retry.get(), [this, retried, shown] {
        if (shown)
            fireAndForget(attempt(retried, shown), QStringLiteral("miniature"));
    });
}

QCoro::Task<> ThumbnailLoader::attempt(ThumbnailRequest* request, LifetimeGuard::Watch shown)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // What is needed later is copied before the first suspension, after which the request may be
    // gone.
    const DriveItem item = request->item();
    const QString key = thumbnailCacheKey(item);
    const PreviewSize size = request->size();
    std::optional<PreviewFetch> fetched;
    std::exception_ptr error;
    try {
        PreviewFetch result = co_await pooledPreview(key, item, size);
        fetched = std::move(result);
    } catch (...) {
        error = std::current_exception();
    }
    // The loader owns the caches and the request receives the result, so both must still exist.
    // When either is gone, the result is dropped.
    if (!alive || !shown)
        co_return;
    // An exception counts as a passing failure and uses up a retry, as do a preview still being
    // generated and a transient absence.
    if (error) {
        qCWarning(lcFiles) << "Apercu de la miniature en echec:" << describeError(error);
        scheduleRetryOrGiveUp(*request);
        co_return;
    }
    if (const auto* ready = std::get_if<PreviewBytesReady>(&*fetched)) {
        putPicture(key, ready->bytes);
        show(*request, ready->bytes, std::nullopt);
        // Comes after the picture is shown, since the probe may suspend and its answer can arrive
        // later.
        maybeDetectBlankDocument(*request, ready->bytes);
    } else if (std::holds_alternative<PreviewGenerating>(*fetched)) {
        scheduleRetryOrGiveUp(*request);
    } else if (std::get<PreviewUnavailable>(*fetched).transient) {
        scheduleRetryOrGiveUp(*request);
    } else if (isImage(item)) {
        startContentFallback(*request);
    } else {
        // A lasting absence is cached, so later loads of this key do not ask the service again.
        putPicture(key, std::nullopt);
        setLoading(*request, false);
    }
}

// An office document rendered as a plain white page is drawn as an empty page instead.
// PDFs have no placeholder and are never probed; each document version is probed once.
void ThumbnailLoader::maybeDetectBlankDocument(ThumbnailRequest& request, const QByteArray& bytes)
{
    const DriveItem& item = request.item();
    if (!m_blankDetector || !isDocument(item) || !placeholderKindForMime(item.mimeType))
        return;
    const QString key = thumbnailCacheKey(item);
    // A finished probe and a running one both prevent another, even when a different request shows
    // the same document. The key is therefore registered before the probe starts.
    if (m_blankDocuments.contains(key) || m_blankProbes.contains(key))
        return;
    m_blankProbes.insert(key);
    fireAndForget(detectBlankDocument(&request, request.m_shown.watch(), key, bytes), QStringLiteral("page blanche"));
}

QCoro::Task<> ThumbnailLoader::detectBlankDocument(
    ThumbnailRequest* request, LifetimeGuard::Watch shown, QString key, QByteArray bytes)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // The copy keeps the callable alive while its task is suspended, even if the loader is
    // destroyed meanwhile.
    const BlankDetector detector = m_blankDetector;
    // Stays false when the detector throws, and is then recorded like an answer: the document is
    // not probed again until the caches are cleared.
    bool blank = false;
    try {
        QCoro::Task<bool> probing = detector(bytes);
        blank = co_await probing;
    } catch (...) {
        qCInfo(lcFiles) << "Detection de page blanche en echec:" << describeError(std::current_exception());
    }
    // A sign-out in the meantime cleared the probe: its answer is not kept.
    if (!alive || !m_blankProbes.remove(key))
        co_return;
    // Recorded even when the request is gone, because show() reads it for the next request of this
    // document.
    m_blankDocuments.insert(key, blank);
    if (!blank || !shown)
        co_return;
    // Starts from the current state and not from one read before the await, so changes made during
    // the probe are kept.
    ThumbnailState state = request->state();
    state.blankDocument = true;
    request->setState(state);
}

QCoro::Task<> ThumbnailLoader::loadImageContentFallback(ThumbnailRequest* request, LifetimeGuard::Watch shown)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const DriveItem item = request->item();
    const QString key = thumbnailCacheKey(item);
    // Nothing has suspended yet, so the request can be used without a check. An image over the
    // limit is recorded as having no picture.
    if (item.size > kMaxImageFallbackBytes) {
        putPicture(key, std::nullopt);
        setLoading(*request, false);
        co_return;
    }
    std::optional<QByteArray> bytes;
    try {
        QByteArray content = co_await fetchContentInSlot(item, kMaxImageFallbackBytes);
        // Empty content is treated like a failed fetch: bytes stays unset.
        if (!content.isEmpty())
            bytes = std::move(content);
    } catch (...) {
        qCInfo(lcFiles) << "Contenu de l'image indisponible pour la miniature:"
                        << describeError(std::current_exception());
    }
    if (!alive || !shown)
        co_return;
    // A failure is cached too, as an empty value, so this key is not fetched again until the entry
    // is evicted or cleared.
    putPicture(key, bytes);
    show(*request, bytes, std::nullopt);
}

QCoro::Task<> ThumbnailLoader::loadRawSvg(ThumbnailRequest* request, LifetimeGuard::Watch shown)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const DriveItem item = request->item();
    const QString key = thumbnailCacheKey(item);
    std::optional<QByteArray> bytes;
    try {
        // load() has already compared the recorded size with this limit; it is passed on to the
        // fetch as well.
        QByteArray content = co_await fetchContentInSlot(item, kMaxSvgBytes);
        if (!content.isEmpty())
            bytes = std::move(content);
    } catch (...) {
        qCInfo(lcFiles) << "Contenu SVG indisponible pour la miniature:" << describeError(std::current_exception());
    }
    if (!alive || !shown)
        co_return;
    putPicture(key, bytes);
    show(*request, bytes, std::nullopt);
}

QCoro::Task<> ThumbnailLoader::loadTextSnippet(ThumbnailRequest* request, LifetimeGuard::Watch shown)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const DriveItem item = request->item();
    const QString key = thumbnailCacheKey(item);
    std::optional<QString> snippet;
    try {
        const QByteArray content = co_await fetchContentInSlot(item, kMaxTextBytes);
        snippet = extractSnippet(content);
    } catch (...) {
        qCInfo(lcFiles) << "Extrait du texte indisponible pour la miniature:"
                        << describeError(std::current_exception());
    }
    if (!alive || !shown)
        co_return;
    // Stored even when the fetch failed: later loads then find an empty snippet and show nothing
    // instead of fetching again.
    m_snippets.put(key, snippet);
    show(*request, std::nullopt, snippet);
}

QCoro::Task<PreviewFetch> ThumbnailLoader::pooledPreview(QString key, DriveItem item, PreviewSize size)
{
    // The first caller for a key registers a flight, and callers that come while it is registered
    // run through the same one.
    std::shared_ptr<SingleFlight<PreviewFetch>> flight = m_sharedFetches.value(key);
    const bool first = !flight;
    if (first) {
        flight = std::make_shared<SingleFlight<PreviewFetch>>();
        m_sharedFetches.insert(key, flight);
    }
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::exception_ptr error;
    std::optional<PreviewFetch> result;
    try {
        const SingleFlight<PreviewFetch>::Start start = [this, item, size] { return fetchPreviewInSlot(item, size); };
        PreviewFetch fetched = co_await flight->run(start);
        result = std::move(fetched);
    } catch (...) {
        error = std::current_exception();
    }
    // The caller that registered the flight removes it, and only if the map still holds that very
    // flight, so a newer one under the same key is left in place. The map belongs to the loader,
    // hence the check on alive.
    if (first && alive && m_sharedFetches.value(key) == flight)
        m_sharedFetches.remove(key);
    // Rethrown after the removal, so a failed flight does not stay registered for later callers.
    if (error)
        std::rethrow_exception(error);
    co_return *result;
}

QCoro::Task<PreviewFetch> ThumbnailLoader::fetchPreviewInSlot(DriveItem item, PreviewSize size)
{
    const std::shared_ptr<FetchSlotPool> slots = m_slots;
    co_await slots->acquire();
    // Made after the wait, so a failed acquire() releases nothing. It lives to the end of the
    // coroutine, which keeps the slot taken for the whole fetch.
    const SlotLease lease(slots);
    const std::optional<QString> cacheBuster = contentIdentity(item);
    PreviewFetch fetched = co_await m_previews.fetchPreview(item.driveId, item.id, size, cacheBuster);
    co_return fetched;
}

// Takes its slot from the same pool as the previews, so both kinds of fetch share the limit of
// kFetchSlots.
QCoro::Task<QByteArray> ThumbnailLoader::fetchContentInSlot(DriveItem item, qint64 maxBytes)
{
    const std::shared_ptr<FetchSlotPool> slots = m_slots;
    co_await slots->acquire();
    const SlotLease lease(slots);
    QByteArray content = co_await m_previews.getFileContentBytes(item.driveId, item.id, maxBytes);
    co_return content;
}

// Asks for preview states in bulk, so that load() can avoid fetches that would bring nothing.
// Items are grouped by drive because one call covers one drive.
QCoro::Task<> ThumbnailLoader::preloadThumbnailStatuses(QList<DriveItem> items, PreviewSize size)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // Keeps the drives in order of first appearance, which the hash alone would not.
    QStringList drives;
    QHash<QString, QList<DriveItem>> byDrive;
    for (const DriveItem& item : items) {
        // For each of these load() returns before it looks at a preloaded state, so asking would
        // be wasted.
        if (item.isFolder() || isPreviewBlockedByPolicy(item) || isSvg(item) || !isPreviewableMime(item))
            continue;
        const QString key = thumbnailCacheKey(item);
        if (m_pictures.contains(key) || m_preloaded.contains(key))
            continue;
        if (!byDrive.contains(item.driveId))
            drives.append(item.driveId);
        byDrive[item.driveId].append(item);
    }
    try {
        for (const QString& driveId : drives) {
            const QList<DriveItem> driveItems = byDrive.value(driveId);
            // mid() shortens the last chunk: with a chunk size of 50, 120 items would give calls
            // of 50, 50 and 20.
            for (qsizetype start = 0; start < driveItems.size(); start += kPreloadChunk) {
                const QList<DriveItem> chunk = driveItems.mid(start, kPreloadChunk);
                QStringList ids;
                for (const DriveItem& item : chunk)
                    ids.append(item.id);
                const QHash<QString, BatchPreviewItemState> states
                    = co_await m_previews.fetchBatchPreviewStatus(driveId, ids, size);
                // Tested after each await, before the loader's map is written or the next call is
                // made.
                if (!alive)
                    co_return;
                for (const DriveItem& item : chunk) {
                    const auto found = states.constFind(item.id);
                    // An item the answer leaves out gets no state, and load() then fetches its
                    // preview as usual.
                    if (found != states.constEnd())
                        m_preloaded.insert(thumbnailCacheKey(item), *found);
                }
            }
        }
    } catch (...) {
        // A failure ends the remaining chunks and drives as well. States already stored are kept,
        // and load() works without the others.
        qCInfo(lcFiles) << "Pre-chargement des etats d'apercu interrompu:" << describeError(std::current_exception());
    }
}

} // namespace korvane

#include "moc_thumbnail_loader.cpp"
