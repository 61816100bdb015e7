/*
 * Paints the brand logo on a white rounded tile, or a letter when there is no logo. The widget's
 * fixed size is the tile plus, when elevated, a margin on each side that the shadow is painted in.
 * Sizing and painting derive that margin alike, so they have to change together.
 */
#include "features/auth/presentation/brand_mark.h"

#include "design_system/theme/app_theme.h"
#include "features/auth/presentation/brand_assets.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {
constexpr int kShadowMargin = 12;
}

BrandMark::BrandMark(int tileSize, bool elevated, QWidget* parent)
    : QWidget(parent), m_tile(tileSize), m_elevated(elevated)
{
    // The tile size and elevation are already set by the initialiser list, which sizeHint() needs.
    setFixedSize(sizeHint());
}

QSize BrandMark::sizeHint() const
{
    const int margin = m_elevated ? kShadowMargin : 0;
    // An elevated tile of 64 gives 64 + 2 * 12 = 88 a side.
    return {m_tile + 2 * margin, m_tile + 2 * margin};
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = m_elevated ? kShadowMargin : 0;
    const QRectF tile(margin, margin, m_tile, m_tile);
    const qreal radius = m_tile * 0.25;
    if (m_elevated) {
        // A few widening translucent outlines make a soft shadow below the tile.
        for (int i = kShadowMargin; i > 0; i -= 2) {
            QPainterPath shadow;
            // The first pass (i = 12) reaches 6 px out at the sides, 3 above and 12 below, just
            // filling the bottom margin. Later passes shrink, so the layers add up darkest near
            // the tile.
            shadow.addRoundedRect(tile.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i), radius + i / 2.0, radius + i / 2.0);
            painter.fillPath(shadow, QColor(0, 0, 0, 6));
        }
    }
    QPainterPath path;
    path.addRoundedRect(tile, radius, radius);
    painter.fillPath(path, Qt::white);

    const QPixmap logo = brand::logo();
    const QRectF inner = tile.adjusted(m_tile * 0.16, m_tile * 0.16, -m_tile * 0.16, -m_tile * 0.16);
    if (!logo.isNull()) {
        painter.drawPixmap(inner, logo, QRectF(logo.rect()));
        return;
    }
    // Without the logo file: the initial in the brand colour.
    QFont font = painter.font();
    font.setPixelSize(int(m_tile * 0.5));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(AppTheme::kDefaultSeed));
    painter.drawText(tile, Qt::AlignCenter, QStringLiteral("K"));
}

} // namespace korvane

#include "moc_brand_mark.cpp"
