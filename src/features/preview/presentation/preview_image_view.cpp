/*
 * Fetches an item's preview, decodes it in the background and shows it, trying again after passing
 * failures. attempt() starts fetch(), which hands the bytes to decode() or calls scheduleRetry(),
 * and that leads back to attempt() until the retries run out. m_generation rises with each new
 * item; both coroutines carry the value they started with and drop their result when it no longer
 * matches. A ring, a picture or a failure notice fills the layout, with m_content pointing to the
 * current one.
 */
#include "features/preview/presentation/preview_image_view.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/files/data/preview_remote_datasource.h"
#include "features/preview/presentation/preview_image_decoding.h"
#include "features/preview/presentation/zoomable_view.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

namespace korvane {

namespace {

Q_LOGGING_CATEGORY(lcPreviewImage, "korvane.preview")

constexpr std::array<std::chrono::milliseconds, PreviewImageView::kMaxRetries> kPreviewImageRetryDelays {
    std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8), std::chrono::seconds(16),
    std::chrono::seconds(32) };

} // namespace

PreviewImageView::PreviewImageView(PreviewRemoteDatasource& previews, DriveItem item, PreviewSize size, QWidget* parent)
    : QWidget(parent)
    , m_previews(previews)
    , m_item(std::move(item))
    , m_size(size)
    , m_retryTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("previewImageView"));
    m_retryTimer->setSingleShot(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    attempt();
}

void PreviewImageView::setItem(DriveItem item)
{
    const bool same = item.id == m_item.id;
    m_item = std::move(item);
    if (same)
        return;
    // Stopping the timer cancels a waiting retry; the new generation covers a request or decoding
    // already under way, which runs on but is ignored when it ends.
    m_retryTimer->stop();
    ++m_generation;
    m_retries = 0;
    m_bytes.clear();
    m_failed = false;
    attempt();
}

void PreviewImageView::attempt()
{
    if (m_bytes.isEmpty() && !m_failed)
        showLoading();
    fireAndForget(fetch(m_generation), QStringLiteral("preview image"));
}

QCoro::Task<> PreviewImageView::fetch(int generation)
{
    // The view may be destroyed while the request is out, so self is tested before any member is
    // read, and first in the condition below.
    const QPointer<PreviewImageView> self(this);
    std::optional<PreviewFetch> fetched;
    // A thrown error leaves fetched empty, so it passes the same staleness check as an answer and
    // then leads to a retry.
    try {
        PreviewFetch answer = co_await m_previews.fetchPreview(m_item.driveId, m_item.id, m_size);
        fetched = std::move(answer);
    } catch (const std::exception& error) {
        qCWarning(lcPreviewImage) << "Echec chargement apercu image" << error.what();
    }
    if (!self || generation != m_generation)
        co_return;
    if (!fetched) {
        scheduleRetry();
        co_return;
    }
    if (const auto* ready = std::get_if<PreviewBytesReady>(&*fetched)) {
        m_bytes = ready->bytes;
        m_failed = false;
        co_await decode(m_bytes, generation);
        co_return;
    }
    // A lasting refusal ends here; a transient one, or any other answer without bytes, is asked
    // again.
    const auto* unavailable = std::get_if<PreviewUnavailable>(&*fetched);
    if (unavailable && !unavailable->transient) {
        m_failed = true;
        showFailed();
        co_return;
    }
    scheduleRetry();
}

QCoro::Task<> PreviewImageView::decode(QByteArray bytes, int generation)
{
    const QPointer<PreviewImageView> self(this);
    const QImage image = co_await decodePreviewImageAsync(std::move(bytes));
    if (!self || generation != m_generation)
        co_return;
    // Bytes that arrived but cannot be decoded are not asked for again.
    if (image.isNull()) {
        showFailed();
        co_return;
    }
    // The previous picture stays until the new one is decoded.
    if (!m_view) {
        m_view = new ZoomableView(this);
        m_view->setObjectName(QStringLiteral("previewImageZoom"));
        m_view->setMargin(8);
        if (m_content)
            m_content->deleteLater();
        m_content = m_view;
        layout()->addWidget(m_view);
    }
    m_view->setImage(image);
}

void PreviewImageView::scheduleRetry()
{
    // The first request and five retries make six tries. m_retries is both the count and the index
    // of the next delay: with 2 retries used, the next wait is 8 s.
    if (m_retries >= kMaxRetries) {
        m_failed = true;
        showFailed();
        return;
    }
    const std::chrono::milliseconds delay = kPreviewImageRetryDelays[m_retries];
    ++m_retries;
    m_failed = false;
    if (m_scheduler) {
        const QPointer<PreviewImageView> self(this);
        const int generation = m_generation;
        // A call given to the scheduler cannot be cancelled from here, so it checks for itself
        // that the view still lives and the item has not changed.
        m_scheduler(delay, [self, generation] {
            if (self && generation == self->m_generation)
                self->attempt();
        });
        return;
    }
    // Without this, each retry would add a connection and one timeout would start several
    // attempts.
    m_retryTimer->disconnect();
    connect(m_retryTimer, &QTimer::timeout, this, &PreviewImageView::attempt);
    m_retryTimer->start(delay);
}

void PreviewImageView::showLoading()
{
    // The object name marks which face is shown, so a silent retry keeps the ring already turning.
    if (m_content && m_content->objectName() == u"previewImageLoading")
        return;
    auto* host = new QWidget(this);
    host->setObjectName(QStringLiteral("previewImageLoading"));
    auto* column = new QVBoxLayout(host);
    column->addStretch();
    column->addWidget(new ProgressRing(28, host), 0, Qt::AlignHCenter);
    column->addStretch();
    if (m_content)
        m_content->deleteLater();
    // The content being deleted may be the zoom view, so the pointer is cleared and decode()
    // builds a new one.
    m_view = nullptr;
    m_content = host;
    layout()->addWidget(host);
}

void PreviewImageView::showFailed()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("previewImageFailed"));
    auto* layout = new QVBoxLayout(column);
    layout->addStretch();
    auto* icon = new QLabel(column);
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Image, 40, AppTheme::of(this).colors().outline));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(new TextLabel(QStringLiteral("Apercu indisponible"), TextLevel::bodySmall, TextTone::muted, column),
        0, Qt::AlignHCenter);
    layout->addStretch();
    if (m_content)
        m_content->deleteLater();
    m_view = nullptr;
    m_content = column;
    this->layout()->addWidget(column);
}

} // namespace korvane

#include "moc_preview_image_view.cpp"
