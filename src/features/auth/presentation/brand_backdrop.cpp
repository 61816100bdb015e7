#include "features/auth/presentation/brand_backdrop.h"

#include "design_system/theme/app_theme.h"
#include "features/auth/presentation/brand_assets.h"

#include <QLinearGradient>
#include <QPainter>

namespace korvane {

BrandBackdrop::BrandBackdrop(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BrandBackdrop::setSurfaceOnly(bool surfaceOnly)
{
    m_surfaceOnly = surfaceOnly;
    update();
}

void BrandBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    if (m_surfaceOnly) {
        painter.fillRect(area, AppTheme::of(this).colors().surface);
        return;
    }
    const QImage picture = brand::backgroundImage();
    if (picture.isNull()) {
        // Without the picture file: a deep blue wash in its place.
        QLinearGradient wash(area.topLeft(), area.bottomRight());
        wash.setColorAt(0, QColor(0x0C, 0x60, 0xF7));
        wash.setColorAt(1, QColor(0x06, 0x1A, 0x4A));
        painter.fillRect(area, wash);
    } else {
        // Cover the area, cropping the picture's overflow around its centre.
        const QSize scaled = picture.size().scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(area.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        // The picture is kept at half its size (brand::background).
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture);
    }
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, int(255 * 0.55)));
    shade.setColorAt(1, QColor(0, 0, 0, int(255 * 0.78)));
    painter.fillRect(area, shade);
}

} // namespace korvane

#include "moc_brand_backdrop.cpp"
