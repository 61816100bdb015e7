/*
 * Drives the preview of one item from its MIME type to a published state. load() sorts by kind:
 * unsupported types end at once, SVG is fetched as source by loadSvg(), and the rest goes to
 * loadRendered(), which picks an image size and polls the service until the rendering is ready.
 * Every path publishes its result as a PreviewState. The coroutines take a lifetime watch before
 * waiting and stop without publishing if the cubit has ended.
 */
#include "features/preview/application/preview_cubit.h"

#include "features/files/data/preview_remote_datasource.h"
#include "features/preview/application/platform_connectivity.h"

#include <QCoroTimer>
#include <QTimer>
#include <array>
#include <exception>

namespace korvane {

namespace {

// One wait follows each of the first four requests that find the image still being generated, 13
// seconds in all.
constexpr std::array<std::chrono::milliseconds, 4> kGeneratingWaits { std::chrono::seconds(1),
    std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(6) };

} // namespace

PreviewCubit::PreviewCubit(
    PreviewRemoteDatasource& datasource, ConnectivityQuery connectivity, Wait wait, QObject* parent)
    : StateHolder<PreviewState>(PreviewInitial {}, parent)
    , m_datasource(datasource)
    , m_connectivity(connectivity ? std::move(connectivity) : ConnectivityQuery(&currentConnectionTypes))
    , m_wait(wait ? std::move(wait) : Wait(&PreviewCubit::waitOnTimer))
{
}

QCoro::Task<> PreviewCubit::waitOnTimer(std::chrono::milliseconds delay)
{
    // The timer lives in the coroutine frame, so it lasts through the wait, and being static the
    // function needs no cubit.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

QCoro::Task<> PreviewCubit::load(QString driveId, QString itemId, std::optional<QString> mimeType, qint64 sizeBytes)
{
    const PreviewKind kind = previewKindOf(mimeType);
    if (kind == PreviewKind::none) {
        publish(PreviewUnsupported {});
        co_return;
    }
    if (kind == PreviewKind::svg) {
        co_await loadSvg(std::move(driveId), std::move(itemId), sizeBytes);
        co_return;
    }
    // Taken before the wait, because the cubit itself may be gone when loadRendered() comes back
    // with an exception.
    const LifetimeGuard::Watch alive = watch();
    std::optional<QString> escaped;
    try {
        co_await loadRendered(std::move(driveId), std::move(itemId), kind);
    } catch (const std::exception& error) {
        escaped = QString::fromUtf8(error.what());
    }
    if (escaped && alive)
        publish(PreviewError { UnknownFailure(*escaped) });
}

QCoro::Task<PreviewSize> PreviewCubit::pickSize()
{
    try {
        const QList<ConnectionType> connections = co_await m_connectivity();
        co_return pickSizeForConnectivity(connections);
    } catch (const std::exception&) {
        // A failed connectivity query must not stop the preview, so it falls back to the size also
        // used when the connection is unknown.
        co_return PreviewSize::medium;
    }
}

QCoro::Task<> PreviewCubit::loadRendered(QString driveId, QString itemId, PreviewKind kind)
{
    const LifetimeGuard::Watch alive = watch();
    publish(PreviewLoading {});
    const PreviewSize size = co_await pickSize();
    if (!alive)
        co_return;
    // The strings are copies owned by this coroutine, so they remain valid for each new request.
    // The size is picked once and kept for all attempts.
    for (std::size_t attempt = 0;; ++attempt) {
        const PreviewFetch fetched = co_await m_datasource.fetchPreview(driveId, itemId, size);
        if (!alive)
            co_return;
        if (const auto* ready = std::get_if<PreviewBytesReady>(&fetched)) {
            publish(PreviewReady { ready->bytes, kind, size });
            co_return;
        }
        if (const auto* unavailable = std::get_if<PreviewUnavailable>(&fetched)) {
            // A transient refusal becomes an error with a message that invites a retry; a lasting
            // one means there is no preview for this item.
            if (unavailable->transient)
                publish(PreviewError { UnknownFailure(kTransientMessage) });
            else
                publish(PreviewUnsupported {});
            co_return;
        }
        // Attempts 0 to 3 each have a wait; at attempt 4, the fifth request, the table is used up
        // and polling ends as unsupported.
        if (attempt >= kGeneratingWaits.size()) {
            publish(PreviewUnsupported {});
            co_return;
        }
        const std::chrono::milliseconds delay = kGeneratingWaits[attempt];
        co_await m_wait(delay);
        if (!alive)
            co_return;
    }
}

QCoro::Task<> PreviewCubit::loadSvg(QString driveId, QString itemId, qint64 sizeBytes)
{
    // A file of exactly the limit is still fetched. A larger one is refused from its listed size,
    // without a request or a loading state.
    if (sizeBytes > kSvgPreviewMaxBytes) {
        publish(PreviewTooLarge { sizeBytes, kSvgPreviewMaxBytes });
        co_return;
    }
    const LifetimeGuard::Watch alive = watch();
    publish(PreviewLoading {});
    std::optional<PreviewState> outcome;
    try {
        // The cap counts what arrives: a file that grew since it was listed, or a
        // declared size that lies, is cut off at 10 MiB all the same.
        const QByteArray content
            = co_await m_datasource.getFileContentBytes(driveId, itemId, kSvgPreviewMaxBytes);
        // An empty answer has nothing to draw, so it counts as unsupported and not as ready.
        if (content.isEmpty())
            outcome = PreviewUnsupported {};
        else
            outcome = PreviewReady { content, PreviewKind::svg, PreviewSize::large };
    } catch (const Failure& failure) {
        outcome = PreviewError { failure };
    } catch (const std::exception& error) {
        outcome = PreviewError { UnknownFailure(QString::fromUtf8(error.what())) };
    }
    // Both the normal path and the handlers fill the outcome, so it holds a value here and one
    // check of the watch covers them all.
    if (alive)
        publish(std::move(*outcome));
}

} // namespace korvane

#include "moc_preview_cubit.cpp"
