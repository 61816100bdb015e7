/*
 * Paints an on/off button entirely from one number, m_position, which runs from 0 (off) to 1 (on).
 * Both ways of changing the checked state end in animateTo(), which moves that number, and each
 * step asks for a repaint. The base class keeps the checked state itself and emits toggled().
 */
#include "design_system/controls/app_switch.h"

#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

AppSwitch::AppSwitch(QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toReal();
        update();
    });
}

QSize AppSwitch::sizeHint() const
{
    return { 44, 26 };
}

void AppSwitch::animateTo(bool on)
{
    // Nobody sees a hidden switch move, so it jumps to its end. A running animation is stopped
    // first, or its next step would overwrite the position.
    if (!isVisible()) {
        m_animation->stop();
        m_position = on ? 1.0 : 0.0;
        update();
        return;
    }
    // Starting from the current position lets a switch reversed halfway turn back from there
    // without a jump.
    Motion::animate(m_animation, m_position, on ? 1.0 : 0.0);
}

void AppSwitch::checkStateSet()
{
    animateTo(isChecked());
}

// Qt does not call checkStateSet() for a setChecked() made inside nextCheckState(), so a user's
// click has to start the animation here.
void AppSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    animateTo(isChecked());
}

void AppSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme c = AppTheme::of(this).colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    const qreal radius = track.height() / 2;
    const bool enabled = isEnabled();
    const qreal t = m_position;

    const QColor onTrack = enabled ? c.primary : withAlpha(c.onSurface, 0.12);
    const QColor offTrack = enabled ? c.surfaceContainerHighest : withAlpha(c.surfaceContainerHighest, 0.12);
    const QColor offBorder = enabled ? c.outline : withAlpha(c.onSurface, 0.12);
    const auto mix = [t](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    };
    p.setBrush(mix(offTrack, onTrack));
    // The border fades as the track fills: a disabled switch halfway has 0.12 * 0.5 = 0.06 alpha,
    // and at 1 there is no pen.
    p.setPen(t < 1.0 ? QPen(withAlpha(offBorder, offBorder.alphaF() * (1.0 - t)), 1.5) : QPen(Qt::NoPen));
    p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);

    const qreal thumbSize = 12 + 6 * t + (isDown() ? 2 : 0);
    const qreal left = track.left() + radius;
    const qreal right = track.right() - radius;
    // At 44 by 26 the track spans x 1 to 43 with radius 11, so the centre travels from 12 to 32
    // while the thumb grows from 12 to 18 px, plus 2 while pressed.
    const QPointF centre(left + (right - left) * t, track.center().y());
    const QColor onThumb = enabled ? c.onPrimary : c.surface;
    const QColor offThumb = enabled ? c.outline : withAlpha(c.onSurface, 0.38);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(offThumb, onThumb));
    p.drawEllipse(centre, thumbSize / 2, thumbSize / 2);
    if (hasFocus()) {
        p.setPen(QPen(c.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

} // namespace korvane

#include "moc_app_switch.cpp"
