/*
 * Fades from one view to another by animating a still picture of the old one over the live new
 * one. start() first ends any fade under way, then sets up an opacity effect and an animation for
 * each side; the end of the fade-in calls finish(), which removes them. The widgets and animations
 * are held by QPointer, so one destroyed in the meantime reads as null in finish().
 */
#include "features/files/presentation/view_cross_fade.h"

#include "design_system/support/motion.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace korvane {

ViewCrossFade::ViewCrossFade(QWidget* host)
    : QObject(host)
    , m_host(host)
{
}

void ViewCrossFade::start(QWidget* outgoing, QWidget* incoming)
{
    finish();
    // With nothing to fade from, or with reduced motion, no picture is made and isRunning() stays
    // false.
    if (Motion::reduced() || !outgoing || !incoming || !outgoing->isVisible() || outgoing->size().isEmpty())
        return;
    auto* picture = new QLabel(m_host);
    picture->setObjectName(QStringLiteral("viewCrossFadePicture"));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setPixmap(outgoing->grab());
    m_picture = picture;
    // The old view may be nested deeper in the host, so its origin is mapped to the host's
    // coordinates.
    m_picture->setGeometry(QRect(outgoing->mapTo(m_host, QPoint(0, 0)), outgoing->size()));
    auto* pictureOpacity = new QGraphicsOpacityEffect(m_picture);
    m_picture->setGraphicsEffect(pictureOpacity);
    m_picture->show();
    m_picture->raise();

    m_incoming = incoming;
    auto* incomingOpacity = new QGraphicsOpacityEffect(incoming);
    // Transparent from the start, so the new view does not flash before the animation's first
    // step.
    incomingOpacity->setOpacity(0);
    incoming->setGraphicsEffect(incomingOpacity);

    m_fadeOut = new QPropertyAnimation(pictureOpacity, "opacity", this);
    m_fadeOut->setDuration(kDurationMs);
    m_fadeOut->setStartValue(1.0);
    m_fadeOut->setEndValue(0.0);
    m_fadeOut->setEasingCurve(QEasingCurve::InCubic);
    m_fadeIn = new QPropertyAnimation(incomingOpacity, "opacity", this);
    m_fadeIn->setDuration(kDurationMs);
    m_fadeIn->setStartValue(0.0);
    m_fadeIn->setEndValue(1.0);
    m_fadeIn->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fadeIn, &QPropertyAnimation::finished, this, &ViewCrossFade::finish);
    m_fadeOut->start();
    m_fadeIn->start();
}

void ViewCrossFade::finish()
{
    if (m_fadeOut)
        m_fadeOut->deleteLater();
    if (m_fadeIn) {
        m_fadeIn->stop();
        m_fadeIn->deleteLater();
    }
    // Removing the effect drops the view's off-screen rendering once it is opaque.
    if (m_incoming)
        m_incoming->setGraphicsEffect(nullptr);
    if (m_picture)
        m_picture->deleteLater();
    // Cleared by hand because the deletion comes later; isRunning() is false from here on.
    m_picture = nullptr;
    m_incoming = nullptr;
}

} // namespace korvane

#include "moc_view_cross_fade.cpp"
