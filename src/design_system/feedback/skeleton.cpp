/*
 * Paints one placeholder shape whose fill swings between two theme colours. createPulse() supplies
 * an animation running from 0 to 1 and back, the widget stores each value, and paintEvent() mixes
 * the fill from it. The other skeleton widgets reuse createPulse() and fillColor().
 */
#include "design_system/feedback/skeleton.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

Skeleton::Skeleton(
    std::optional<int> width, int height, std::optional<qreal> radius, SkeletonShape shape, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_shape(shape)
{
    if (width) {
        setFixedSize(*width, height);
    } else {
        // Only the height is fixed here; the Expanding policy lets a layout stretch the bar
        // sideways.
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    auto* pulse = createPulse(this);
    connect(pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pulse = v.toReal();
        update();
    });
    pulse->start();
}

qreal Skeleton::cornerRadius() const
{
    return m_shape == SkeletonShape::Circle ? 0 : m_radius.value_or(kDefaultRadius);
}

QColor Skeleton::fillColor(const ColorScheme& scheme, qreal pulse)
{
    // Each channel moves linearly from a to b: at pulse 0.25, a red of 0.8 heading for 0.6 becomes
    // 0.75. The alpha of both is ignored and the result is opaque.
    const QColor a = scheme.surfaceContainerHighest;
    const QColor b = scheme.surfaceContainerHigh;
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * pulse),
        static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * pulse),
        static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * pulse));
}

QVariantAnimation* Skeleton::createPulse(QObject* owner)
{
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(2 * kPulseMs);
    animation->setLoopCount(-1);
    // One loop is 1100 ms forward and 1100 ms back, each eased in and out.
    QEasingCurve curve;
    // The first half of the loop climbs and the second mirrors it: t = 0.25 and t = 0.75 both give
    // 0.5, and t = 0.5 gives 1. Ending at 0 again makes the endless loop join without a jump.
    curve.setCustomType([](qreal t) {
        const qreal half = t < 0.5 ? 2 * t : 2 - 2 * t;
        return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(half);
    });
    animation->setEasingCurve(curve);
    return animation;
}

void Skeleton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor(AppTheme::of(this).colors(), m_pulse));
    if (m_shape == SkeletonShape::Circle) {
        // The circle takes the shorter side and is centred: in 100 by 40 it is 40 wide and starts
        // at x = 30.
        const qreal side = std::min(width(), height());
        p.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    } else {
        p.drawRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    }
}

} // namespace korvane

#include "moc_skeleton.cpp"
