/*
 * Paints a whole grid of placeholder cards in a single widget, with one pulse for all of them.
 * cardRects() is the only place where the layout is worked out; both the height reported to the
 * parent layout and the painting come from it, so they agree for a given width.
 */
#include "design_system/feedback/skeleton_file_grid.h"

#include "design_system/feedback/skeleton.h"
#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace korvane {

namespace {
constexpr int kOuter = 16;
constexpr int kGridGap = 12;
constexpr qreal kAspect = 0.95; // width / height
constexpr int kInner = 12;
constexpr int kCircle = 56;
} // namespace

SkeletonFileGrid::SkeletonFileGrid(int itemCount, QWidget* parent)
    : QWidget(parent)
    , m_itemCount(itemCount)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* pulse = Skeleton::createPulse(this);
    connect(pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pulse = v.toReal();
        update();
    });
    pulse->start();
}

int SkeletonFileGrid::columnsFor(int availableWidth)
{
    // Integer division rounds down before the limits apply: 760 gives 4 columns, 300 gives 1 and
    // is raised to 2, and 1500 is held at 8.
    return std::clamp(availableWidth / 170, 2, 8);
}

QList<QRectF> SkeletonFileGrid::cardRects(int availableWidth) const
{
    const int columns = columnsFor(availableWidth);
    // The outer margins and the gaps between columns come off first. For 760 and 4 columns that is
    // (760 - 32 - 36) / 4 = 173. A width too small for the margins gives 0 rather than a negative
    // card.
    const qreal cardWidth = std::max(0.0, (availableWidth - 2.0 * kOuter - kGridGap * (columns - 1.0)) / columns);
    const qreal cardHeight = cardWidth / kAspect;
    QList<QRectF> rects;
    for (int i = 0; i < m_itemCount; ++i) {
        // Cards fill row by row: with 4 columns, item 5 lands in row 1, column 1.
        const int row = i / columns;
        const int column = i % columns;
        rects.append(
            QRectF(kOuter + column * (cardWidth + kGridGap), kOuter + row * (cardHeight + kGridGap), cardWidth, cardHeight));
    }
    return rects;
}

int SkeletonFileGrid::heightForWidth(int width) const
{
    const QList<QRectF> rects = cardRects(width);
    // The last card is always in the lowest row, so its bottom edge sets the height, rounded up so
    // that no fraction is cut off. With 12 cards at 760 it ends near 586.3, giving 587 + 16 = 603.
    // Without cards only the two margins remain.
    return rects.isEmpty() ? 2 * kOuter : static_cast<int>(std::ceil(rects.last().bottom())) + kOuter;
}

QSize SkeletonFileGrid::sizeHint() const
{
    return { 760, heightForWidth(760) };
}

void SkeletonFileGrid::paintEvent(QPaintEvent*)
{
    const ColorScheme c = AppTheme::of(this).colors();
    const QColor fill = Skeleton::fillColor(c, m_pulse);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& card : cardRects(width())) {
        p.setPen(QPen(c.outlineVariant, 0.5));
        p.setBrush(Qt::NoBrush);
        // Moved in by half the 0.5 pen, so the outline stays within the card.
        p.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), 12, 12);
        const QRectF inner = card.adjusted(kInner, kInner, -kInner, -kInner);
        // Bars at the bottom; the circle centred in the space left above them.
        const qreal barsHeight = 8 + 12 + 6 + 10;
        const QRectF circleSpace(inner.left(), inner.top(), inner.width(), inner.height() - barsHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Normally 56, but it shrinks with the space above the bars on small cards.
        const qreal side = std::min<qreal>(kCircle, std::min(circleSpace.width(), circleSpace.height()));
        p.drawEllipse(QRectF(circleSpace.center().x() - side / 2, circleSpace.center().y() - side / 2, side, side));
        const qreal barTop = circleSpace.bottom() + 8;
        p.drawRoundedRect(
            QRectF(inner.left(), barTop, inner.width(), 12), Skeleton::kDefaultRadius, Skeleton::kDefaultRadius);
        p.drawRoundedRect(QRectF(inner.left(), barTop + 12 + 6, std::min<qreal>(60, inner.width()), 10),
            Skeleton::kDefaultRadius, Skeleton::kDefaultRadius);
    }
}

} // namespace korvane

#include "moc_skeleton_file_grid.cpp"
