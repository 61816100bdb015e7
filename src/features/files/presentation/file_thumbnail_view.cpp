#include "features/files/presentation/file_thumbnail_view.h"

#include "design_system/theme/app_theme.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/presentation/file_thumbnail_painter.h"
#include "features/files/presentation/thumbnail_images.h"

#include <QPainter>
#include <QSizeF>
#include <algorithm>

namespace korvane {

FileThumbnailView::FileThumbnailView(
    const DriveItem& item, int side, PreviewSize size, ThumbnailLoader* loader, QWidget* parent)
    : FileThumbnailView(item, QSize(side, side), size, loader, parent)
{
    m_cover = false;
}

FileThumbnailView::FileThumbnailView(
    const DriveItem& item, QSize box, PreviewSize size, ThumbnailLoader* loader, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_box(box)
    , m_cover(true)
    , m_images(new ThumbnailImages(this))
{
    setObjectName(QStringLiteral("fileThumbnail"));
    setFixedSize(box);
    connect(m_images, &ThumbnailImages::decoded, this, qOverload<>(&QWidget::update));
    if (loader) {
        m_request = loader->request(item, std::min(box.width(), box.height()), size);
        connect(m_request.get(), &ThumbnailRequest::changed, this, qOverload<>(&QWidget::update));
    }
}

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
        const QSize pixels = (QSizeF(m_box) * devicePixelRatioF()).toSize();
        const bool svg = thumbnail_rules::isSvg(m_item);
        // A photo fills a box, so it is decoded to cover it; drawings and document pages
        // are always shown whole.
        const bool cover = m_cover && !svg && !thumbnail_rules::isDocument(m_item);
        image = m_images->image(m_request->cacheKey(), *input.state->bytes, pixels,
            cover ? ThumbnailImages::Fit::Cover : ThumbnailImages::Fit::Contain, svg);
    }
    input.image = image;
    FileThumbnailPainter::paint(painter, input, AppTheme::of(this).colors());
}

} // namespace korvane

#include "moc_file_thumbnail_view.cpp"
