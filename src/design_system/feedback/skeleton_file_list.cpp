/*
 * Paints a column of placeholder rows in one widget, all sharing one pulse. The height depends
 * only on the number of rows and is fixed at construction, while the width follows the layout.
 * paintEvent() walks down with a running top edge that must add up to the height given by
 * sizeHint().
 */
#include "design_system/feedback/skeleton_file_list.h"

#include "design_system/feedback/skeleton.h"
#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

namespace {
constexpr int kListPadding = 8;
constexpr int kListPadH = 12;
constexpr int kLeading = 24;
constexpr int kLeadingGap = 16;
} // namespace

SkeletonFileList::SkeletonFileList(int itemCount, QWidget* parent)
    : QWidget(parent)
    , m_itemCount(itemCount)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // m_itemCount is already set by the initializer list, which sizeHint() relies on here.
    setFixedHeight(sizeHint().height());
    auto* pulse = Skeleton::createPulse(this);
    connect(pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pulse = v.toReal();
        update();
    });
    pulse->start();
}

QSize SkeletonFileList::sizeHint() const
{
    // Paddings, rows and one pixel for each divider between rows: 8 rows give 16 + 448 + 7 = 471.
    // The lower limit keeps an empty list from subtracting a divider.
    return { 600, 2 * kListPadding + m_itemCount * kRowHeight + std::max(0, m_itemCount - 1) };
}

void SkeletonFileList::paintEvent(QPaintEvent*)
{
    const ColorScheme c = AppTheme::of(this).colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = Skeleton::fillColor(c, m_pulse);
    qreal top = kListPadding;
    for (int i = 0; i < m_itemCount; ++i) {
        if (i > 0) {
            // The theme's divider: half a pixel of outline variant in a one-pixel slot.
            p.setPen(QPen(c.outlineVariant, 0.5));
            p.drawLine(QPointF(0, top + 0.5), QPointF(width(), top + 0.5));
            // The divider takes up a pixel of its own, matching the one counted in sizeHint().
            top += 1;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const qreal middle = top + kRowHeight / 2.0;
        p.drawEllipse(QRectF(kListPadH, middle - kLeading / 2.0, kLeading, kLeading));
        const qreal textLeft = kListPadH + kLeading + kLeadingGap;
        // A widget narrower than the circle and paddings gets bars of no width instead of negative
        // ones.
        const qreal textWidth = std::max(0.0, width() - textLeft - kListPadH);
        // The two bars and their gap, 28 high, are centred on the row. In the first row the middle
        // is 36, so the bars cover 22 to 36 and 40 to 50.
        const qreal blockTop = middle - (14 + 4 + 10) / 2.0;
        p.drawRoundedRect(
            QRectF(textLeft, blockTop, textWidth, 14), Skeleton::kDefaultRadius, Skeleton::kDefaultRadius);
        p.drawRoundedRect(QRectF(textLeft, blockTop + 18, std::min<qreal>(140, textWidth), 10),
            Skeleton::kDefaultRadius, Skeleton::kDefaultRadius);
        top += kRowHeight;
    }
}

} // namespace korvane

#include "moc_skeleton_file_list.cpp"
