/*
 * Draws a rounded card around one child and turns pointer and key input into clicked(). Mouse
 * handlers do not set the look themselves: they flip the hovered and pressed flags, which start
 * two animations, and the animations' ticks write m_hoverProgress (0 to 1) and m_scale (1.0 to
 * 0.985). Painting and refreshShadow() combine those two values with baseLook(), which reads the
 * theme afresh on each call. The shadow is a separate graphics effect, so a change of elevation or
 * colour has to be pushed to it as well as repainted.
 */
#include "design_system/controls/app_card.h"

#include "design_system/support/elevation_shadow_effect.h"
#include "design_system/support/motion.h"
#include "design_system/support/shape_paths.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace korvane {

AppCard::AppCard(AppCardVariant variant, QWidget* parent)
    : QFrame(parent)
    , m_variant(variant)
    , m_layout(new QVBoxLayout(this))
    , m_shadow(new ElevationShadowEffect(this))
    , m_hoverAnimation(new QVariantAnimation(this))
    , m_pressAnimation(new QVariantAnimation(this))
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_Hover);
    m_layout->setContentsMargins(16, 16, 16, 16);
    setGraphicsEffect(m_shadow);
    m_hoverAnimation->setDuration(150);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Hover changes both the shadow's elevation and the fill, so each tick refreshes the effect
    // and repaints.
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hoverProgress = v.toReal();
        refreshShadow();
        update();
    });
    m_pressAnimation->setDuration(150);
    m_pressAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Only the painted shape and its shadow shrink; the child keeps its size and place.
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toReal();
        m_shadow->setShapeScale(m_scale);
        update();
    });
    // Gives the shadow its resting values, as no animation has ticked yet.
    refreshShadow();
}

// The layout makes the new child a child widget of the card, so the card owns it. The previous one
// goes through deleteLater(), which lets it finish an event it may be handling. Null leaves the
// card empty.
void AppCard::setChild(QWidget* child)
{
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

void AppCard::setPadding(const QMargins& padding)
{
    m_layout->setContentsMargins(padding);
}

void AppCard::setVariant(AppCardVariant variant)
{
    m_variant = variant;
    refreshShadow();
    update();
}

// Switching off also sends hover and press back to rest. Switching on raises nothing by itself:
// hover starts with the next enterEvent().
void AppCard::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setCursor(m_interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_interactive ? Qt::TabFocus : Qt::NoFocus);
    if (!m_interactive) {
        setHovered(false);
        setPressed(false);
    }
}

AppCard::Look AppCard::baseLook() const
{
    const ColorScheme c = AppTheme::of(this).colors();
    switch (m_variant) {
    case AppCardVariant::Elevated:
        return { c.surface, QColor(), 0, 1, 12 };
    case AppCardVariant::Outlined:
        return { Qt::transparent, c.outlineVariant, 0.5, 0, 12 };
    case AppCardVariant::Filled:
        return { c.surfaceContainerHighest, QColor(), 0, 0, 12 };
    case AppCardVariant::Tonal:
        return { c.primaryContainer, QColor(), 0, 0, 12 };
    case AppCardVariant::Soft:
        break;
    }
    // Soft leaves the switch to end here, so the function returns a look on every path.
    return { DriveSurfaces::raised(c), QColor(), 0, 2, 16 };
}

// At full hover an Elevated card goes from 1 to 3 and a flat one from 0 to 2; halfway, an Elevated
// card stands at 2.
qreal AppCard::currentElevation() const
{
    return baseLook().elevation + 2.0 * m_hoverProgress;
}

// Cards with a resting elevation show hover through the shadow alone. Flat ones get an onSurface
// tint of up to 0.04, and the transparent Outlined card returns that tint by itself, having no
// fill to blend it over.
QColor AppCard::currentBackground() const
{
    const Look look = baseLook();
    if (look.elevation > 0 || m_hoverProgress <= 0)
        return look.background;
    const QColor overlay = withAlpha(AppTheme::of(this).colors().onSurface, 0.04 * m_hoverProgress);
    if (look.background.alpha() == 0)
        return overlay;
    return blendOver(look.background, overlay);
}

void AppCard::refreshShadow()
{
    const Look look = baseLook();
    const ColorScheme c = AppTheme::of(this).colors();
    m_shadow->setRadius(look.radius);
    m_shadow->setElevation(currentElevation());
    // Soft uses the same strength, 0.875, in light and dark themes; the other variants get a
    // stronger shadow when the theme is dark.
    if (m_variant == AppCardVariant::Soft) {
        m_shadow->setShadowColor(withAlpha(c.shadow, 1.0));
        m_shadow->setStrength(0.14 / 0.16);
    } else {
        m_shadow->setShadowColor(c.shadow);
        m_shadow->setStrength(c.isDark() ? 1.6 : 1.0);
    }
}

void AppCard::setHovered(bool hovered)
{
    // Without this return, a repeated call would start the animation again for a state already
    // reached.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // Starts from the current progress, so leaving halfway through the rise turns back from there
    // without a jump.
    Motion::animate(m_hoverAnimation, m_hoverProgress, hovered ? 1.0 : 0.0);
}

void AppCard::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    Motion::animate(m_pressAnimation, m_scale, pressed ? 0.985 : 1.0);
}

void AppCard::enterEvent(QEnterEvent* event)
{
    if (m_interactive)
        setHovered(true);
    QFrame::enterEvent(event);
}

// Also ends a press, so a card the pointer has left does not stay shrunk.
void AppCard::leaveEvent(QEvent* event)
{
    setHovered(false);
    setPressed(false);
    QFrame::leaveEvent(event);
}

void AppCard::mousePressEvent(QMouseEvent* event)
{
    if (m_interactive && event->button() == Qt::LeftButton) {
        setPressed(true);
        // Accepting keeps the press from passing on to the parent widget.
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

// A click needs a press that began here and a release still inside the card; dragging off before
// the release cancels it. The press is cleared first, so slots of clicked() see the card
// unpressed.
void AppCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_interactive && event->button() == Qt::LeftButton && m_pressed) {
        setPressed(false);
        if (rect().contains(event->position().toPoint())) {
            Q_EMIT clicked();
        }
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// Keys emit clicked() on the key press, without the shrink. Keys that a focused child ignores
// arrive here too, since Qt passes them up to the parent.
void AppCard::keyPressEvent(QKeyEvent* event)
{
    if (m_interactive
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AppCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        // A repaint alone would miss the shadow, which gets its colours only through
        // refreshShadow().
        refreshShadow();
        update();
    }
    QFrame::changeEvent(event);
}

void AppCard::paintEvent(QPaintEvent*)
{
    const Look look = baseLook();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // Scales about the centre: a 200 px wide card has an area of 199.5 px, painted about 196.5 px
    // wide at 0.985.
    if (m_scale != 1.0) {
        const QSizeF scaled = area.size() * m_scale;
        area = QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    }
    const QPainterPath shape = ShapePaths::continuousRoundedRect(area, look.radius);
    p.setPen(Qt::NoPen);
    p.setBrush(currentBackground());
    p.drawPath(shape);
    if (look.border.isValid()) {
        p.setPen(QPen(look.border, look.borderWidth));
        p.setBrush(Qt::NoBrush);
        // The inset of half the 0.5 pen width keeps the whole outline within the filled shape.
        p.drawPath(ShapePaths::continuousRoundedRect(area.adjusted(0.25, 0.25, -0.25, -0.25), look.radius));
    }
    if (hasFocus() && m_interactive) {
        p.setPen(QPen(AppTheme::of(this).colors().primary, 2));
        p.setBrush(Qt::NoBrush);
        // Insetting by half the 2 px pen keeps the ring inside the card, and the radius shrinks by
        // the same 1 px to follow the edge.
        p.drawPath(ShapePaths::continuousRoundedRect(area.adjusted(1, 1, -1, -1), look.radius - 1));
    }
}

} // namespace korvane

#include "moc_app_card.cpp"
