/*
 * Draws a one-line button by hand: a rounded background, an optional icon and a name shortened to
 * the width left over. Both constructors store the label and share setUp(). Whether a glyph was
 * given then decides the text's position, style and alignment at paint time. Hover is tracked by
 * the enter and leave events, each of which asks for a repaint.
 */
#include "features/drives/presentation/preview_chip.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {
constexpr int kChipPadding = 10;
constexpr int kChipIconSize = 18;
constexpr qreal kChipRadius = 10;
} // namespace

PreviewChip::PreviewChip(AppIconGlyph glyph, ColorOf glyphColor, const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(name)
    , m_glyph(glyph)
    , m_glyphColor(std::move(glyphColor))
{
    setToolTip(name);
    setUp();
}

PreviewChip::PreviewChip(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(text)
{
    setUp();
}

void PreviewChip::setUp()
{
    setObjectName(QStringLiteral("previewChip"));
    // The label is not stored as the button's text, so assistive tools have to be given it here.
    setAccessibleName(m_label);
    setCursor(Qt::PointingHandCursor);
    // Tab focus alone means a click does not move focus here, and so does not turn the outline to
    // the primary colour.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
    // With the width policy Ignored, a long name cannot widen the card; it is elided instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize PreviewChip::sizeHint() const
{
    return { 120, kHeight };
}

QSize PreviewChip::minimumSizeHint() const
{
    return { 0, kHeight };
}

void PreviewChip::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void PreviewChip::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void PreviewChip::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the outline whole: at
    // height 36 it runs from 0.5 to 35.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
    QColor fill = colors.surfaceContainerLow;
    if (m_hovered || isDown())
        fill = blendOver(fill, withAlpha(colors.onSurface, isDown() ? 0.10 : 0.06));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(hasFocus() ? colors.primary : colors.outlineVariant, 1));
    painter.drawPath(shape);

    QRect textRect = rect().adjusted(kChipPadding, 0, -kChipPadding, 0);
    if (m_glyph) {
        const QRectF iconRect(kChipPadding, (height() - kChipIconSize) / 2.0, kChipIconSize, kChipIconSize);
        AppIcon::paint(painter, *m_glyph, iconRect, m_glyphColor(colors));
        // The text starts at 10 + 18 + 8 = 36. setLeft keeps the right edge, so a chip 120 wide
        // leaves 74 pixels for the name instead of 100.
        textRect.setLeft(kChipPadding + kChipIconSize + 8);
    }
    const TextStyle style = m_glyph ? theme.text().bodyMedium : theme.text().labelLarge.withColor(colors.primary);
    painter.setFont(style.font);
    painter.setPen(style.color.isValid() ? style.color : colors.onSurface);
    const QString shown = painter.fontMetrics().elidedText(m_label, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(Qt::AlignVCenter | (m_glyph ? Qt::AlignLeft : Qt::AlignHCenter)), shown);
}

} // namespace korvane

#include "moc_preview_chip.cpp"
