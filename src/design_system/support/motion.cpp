/*
 * Holds one process-wide flag, read at each animate() call, that decides whether an animation runs
 * or lands on its target.
 */
#include "design_system/support/motion.h"

#include <QVariantAnimation>
#include <atomic>

namespace korvane {

namespace {
std::atomic<bool> g_reduced { false };
} // namespace

bool Motion::reduced()
{
    return g_reduced.load();
}

void Motion::setReduced(bool reduced)
{
    g_reduced.store(reduced);
}

void Motion::animate(QVariantAnimation* animation, const QVariant& from, const QVariant& to)
{
    animation->stop();
    if (reduced()) {
        // Listeners of valueChanged see the end value at once.
        animation->setStartValue(to);
        animation->setEndValue(to);
        animation->setCurrentTime(0);
        // Emitted by hand because Qt stays silent when the current value already equals the
        // target.
        Q_EMIT animation->valueChanged(to);
        return;
    }
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

} // namespace korvane
