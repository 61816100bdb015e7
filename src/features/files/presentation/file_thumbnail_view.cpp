/*
 * Joins a loader request and a picture decoder to one widget: a signal from either only asks for a
 * repaint, and paintEvent() then reads the current state and hands it to the painter.
 */
#include "features/files/presentation/file_thumbnail_view.h"

#include "design_system/theme/app_theme.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/presentation/file_thumbnail_painter.h"
#include "features/files/presentation/thumbnail_images.h"

#include <QPainter>
#include <cmath>

namespace korvane {

FileThumbnailView::FileThumbnailView(
    const DriveItem& item, int side, PreviewSize size, ThumbnailLoader* loader, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_side(side)
    , m_images(new ThumbnailImages(this))
{
    setObjectName(QStringLiteral("fileThumbnail"));
    setFixedSize(side, side);
    // Decoding can finish after a paint that had no picture yet; this brings the next one.
    connect(m_images, &ThumbnailImages::decoded, this, qOverload<>(&QWidget::update));
    if (loader) {
        m_request = loader->request(item, side, size);
        connect(m_request.get(), &ThumbnailRequest::changed, this, qOverload<>(&QWidget::update));
    }
}

// Defined here, where ThumbnailRequest is a complete type, as its unique_ptr needs for deletion.
FileThumbnailView::~FileThumbnailView() = default;

void FileThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FileThumbnailPainter::Input input;
    input.item = &m_item;
    input.rect = QRectF(rect());
    input.radius = 10;
    input.state = m_request ? &m_request->state() : nullptr;
    const QImage* image = nullptr;
    if (input.state && input.state->bytes && !input.state->bytes->isEmpty()) {
        // Device pixels, rounded up: a side of 33 at a ratio of 1.5 gives 49.5, so 50.
        const int pixels = int(std::ceil(m_side * devicePixelRatioF()));
        // m_request is set here, since input.state is null without it.
        image = m_images->image(m_request->cacheKey(), *input.state->bytes, QSize(pixels, pixels),
            ThumbnailImages::Fit::Contain, thumbnail_rules::isSvg(m_item));
    }
    input.image = image;
    FileThumbnailPainter::paint(painter, input, AppTheme::of(this).colors());
}

} // namespace korvane

#include "moc_file_thumbnail_view.cpp"
