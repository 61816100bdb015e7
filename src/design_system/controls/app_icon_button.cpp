/*
 * Paints a round icon-only button in layers: a hover or press disc, the focus ring, then the
 * glyph. Entering and leaving start an animation whose ticks write m_hover, and paintEvent() turns
 * that into the disc's opacity. Presses and clicked() come from QAbstractButton, with
 * pressOnEnter() given the first look at each key.
 */
#include "design_system/controls/app_icon_button.h"

#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

AppIconButton::AppIconButton(AppIconGlyph glyph, int iconSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_iconSize(iconSize)
    , m_side(iconSize >= 20 ? 36 : iconSize + 8)
    , m_hoverAnimation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hoverAnimation->setDuration(120);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toReal();
        update();
    });
}

void AppIconButton::setGlyph(AppIconGlyph glyph)
{
    m_glyph = glyph;
    update();
}

void AppIconButton::setIconColor(const QColor& color)
{
    m_iconColor = color;
    update();
}

void AppIconButton::setButtonSize(int side)
{
    m_side = side;
    // The size policy is fixed, so a layout resizes the button only once it is told that the hint
    // has changed.
    updateGeometry();
}

QSize AppIconButton::sizeHint() const
{
    return { m_side, m_side };
}

void AppIconButton::enterEvent(QEnterEvent* event)
{
    // Starts from the current value, so a quick leave and return does not flicker.
    Motion::animate(m_hoverAnimation, m_hover, 1.0);
    QAbstractButton::enterEvent(event);
}

void AppIconButton::leaveEvent(QEvent* event)
{
    Motion::animate(m_hoverAnimation, m_hover, 0.0);
    QAbstractButton::leaveEvent(event);
}

void AppIconButton::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(this, event);
    QAbstractButton::focusInEvent(event);
}

void AppIconButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut(this, event);
    QAbstractButton::focusOutEvent(event);
}

void AppIconButton::keyPressEvent(QKeyEvent* event)
{
    if (!pressOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}

void AppIconButton::paintEvent(QPaintEvent*)
{
    const ColorScheme c = AppTheme::of(this).colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A press shows 0.12 at once, whatever the hover progress; otherwise the disc fades up to
    // 0.08, passing 0.04 halfway.
    const qreal layer = isDown() ? 0.12 : 0.08 * m_hover;
    if (isEnabled() && layer > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.onSurface, layer));
        p.drawEllipse(area);
    }
    if (m_focusRing.shows(this)) {
        p.setPen(QPen(c.primary, 2));
        p.setBrush(Qt::NoBrush);
        // Half the 2 px pen falls outside its path, so the inset of 1 keeps the ring within the
        // area.
        p.drawEllipse(area.adjusted(1, 1, -1, -1));
    }
    // An invalid m_iconColor means the theme's colour. Being disabled overrides a custom colour
    // too.
    QColor color = m_iconColor.isValid() ? m_iconColor : c.onSurfaceVariant;
    if (!isEnabled())
        color = withAlpha(c.onSurface, 0.38);
    const QRectF iconRect(
        area.center().x() - m_iconSize / 2.0, area.center().y() - m_iconSize / 2.0, m_iconSize, m_iconSize);
    AppIcon::paint(p, m_glyph, iconRect, color);
}

} // namespace korvane

#include "moc_app_icon_button.cpp"
