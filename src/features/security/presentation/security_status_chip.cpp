/*
 * Paints a pill-shaped status chip whose size comes entirely from its content. The tone selects a
 * foreground and background pair at paint time, while sizeHint() and paintEvent() share the same
 * constants and label font, so a change to one must be matched in the other. Theme changes make
 * the layout ask for the size again.
 */
#include "features/security/presentation/security_status_chip.h"

#include "design_system/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

constexpr int kChipIconSize = 16;
constexpr int kChipPaddingH = 10;
constexpr int kChipPaddingV = 4;
constexpr int kChipGap = 6;

struct ChipColors {
    QColor foreground;
    QColor background;
};

// Positive and warning use fixed hues over a 12 % tint of themselves, whatever the theme; accent
// and neutral follow the colour scheme.
ChipColors chipColors(SecurityStatusTone tone, const ColorScheme& colors)
{
    switch (tone) {
    case SecurityStatusTone::positive: {
        const QColor green(0x2E, 0x7D, 0x32);
        return { green, withAlpha(green, 0.12) };
    }
    case SecurityStatusTone::warning: {
        const QColor orange(0xEF, 0x6C, 0x00);
        return { orange, withAlpha(orange, 0.12) };
    }
    case SecurityStatusTone::accent:
        return { colors.onPrimaryContainer, colors.primaryContainer };
    case SecurityStatusTone::neutral:
        // Neutral shares the return after the switch, which also covers a value outside the
        // enumeration.
        break;
    }
    return { colors.onSurfaceVariant, colors.surfaceContainerHighest };
}

} // namespace

SecurityStatusChip::SecurityStatusChip(
    const QString& label, SecurityStatusTone tone, AppIconGlyph icon, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_tone(tone)
    , m_icon(icon)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

// Used for both measuring and drawing: a different weight in one of them would make the label too
// wide or too narrow for the pill.
QFont SecurityStatusChip::labelFont() const
{
    QFont font = AppTheme::of(this).text().labelMedium.font;
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize SecurityStatusChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // For a label 80 wide and 15 high, the width is 20 + 80 = 100, or 122 with an icon (16 + 6
    // more). The height is max(15, 16) + 8 = 24, so a chip is equally tall with or without an icon
    // as long as the font is no taller than 16.
    int width = 2 * kChipPaddingH + metrics.horizontalAdvance(m_label);
    if (m_icon != AppIconGlyph::None)
        width += kChipIconSize + kChipGap;
    const int height = qMax(metrics.height(), kChipIconSize) + 2 * kChipPaddingV;
    return { width, height };
}

void SecurityStatusChip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The font comes from the theme, so the layout must drop the size it remembers or a larger
    // label would be cut.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

void SecurityStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ChipColors colors = chipColors(m_tone, AppTheme::of(this).colors());
    QPainterPath pill;
    // The half-pixel inset keeps the antialiased edge inside the widget. At a height of 24 the box
    // is 23 high and the radius 11.5, which makes both ends half circles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, colors.background);

    qreal x = kChipPaddingH;
    if (m_icon != AppIconGlyph::None) {
        const QRectF iconRect(x, (height() - kChipIconSize) / 2.0, kChipIconSize, kChipIconSize);
        AppIcon::paint(painter, m_icon, iconRect, colors.foreground);
        x += kChipIconSize + kChipGap;
    }
    painter.setFont(labelFont());
    painter.setPen(colors.foreground);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

} // namespace korvane

#include "moc_security_status_chip.cpp"
