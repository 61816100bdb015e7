/*
 * Eases each card's fill, border and cluster opacity towards a target look. A paint calls
 * beginPaint, then look for the cards it shows, then endPaint. Each look call stamps its entry
 * with the paint's number and notes a fade still under way; endPaint erases entries without that
 * stamp and runs the 16 ms timer, whose timeout is passed on as frame, only while something moves.
 */
#include "features/files/presentation/card_transitions.h"

#include "design_system/support/motion.h"

#include <QEasingCurve>
#include <algorithm>

namespace korvane {

namespace {

qreal eased(qint64 elapsedMs, int durationMs)
{
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    // Halfway, at 60 of 120 ms, the curve already gives 0.875; the clamp holds a finished fade at
    // its end.
    return curve.valueForProgress(std::clamp(qreal(elapsedMs) / durationMs, 0.0, 1.0));
}

qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

CardTransitions::CardTransitions(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &CardTransitions::frame);
}

ItemCard::Look CardTransitions::current(const Entry& entry, qint64 nowMs) const
{
    const qint64 elapsed = nowMs - entry.startedMs;
    const qreal fill = eased(elapsed, kFillMs);
    const qreal cluster = eased(elapsed, kClusterMs);
    ItemCard::Look look;
    look.fill = mix(entry.from.fill, entry.to.fill, fill);
    look.borderWidth = mix(entry.from.borderWidth, entry.to.borderWidth, fill);
    look.borderAlpha = mix(entry.from.borderAlpha, entry.to.borderAlpha, fill);
    look.clusterOpacity = mix(entry.from.clusterOpacity, entry.to.clusterOpacity, cluster);
    return look;
}

void CardTransitions::beginPaint()
{
    ++m_paint;
    m_moving = false;
}

ItemCard::Look CardTransitions::look(const QString& itemId, const ItemCard::Look& target)
{
    const qint64 now = m_clock.elapsed();
    auto found = m_entries.find(itemId);
    if (found == m_entries.end()) {
        // Backdated by the longer duration, so the elapsed time is already 150 ms and the entry
        // counts as finished.
        m_entries.insert(itemId, Entry { target, target, now - kClusterMs, m_paint });
        return target;
    }
    Entry& entry = *found;
    entry.seen = m_paint;
    if (entry.to != target) {
        const bool jump = Motion::reduced();
        // Taken before entry.to is overwritten: current needs the old target to find where an
        // interrupted fade stands.
        entry.from = jump ? target : current(entry, now);
        entry.to = target;
        entry.startedMs = jump ? now - kClusterMs : now;
    }
    if (now - entry.startedMs < std::max(kFillMs, kClusterMs)) {
        m_moving = true;
        return current(entry, now);
    }
    return entry.to;
}

void CardTransitions::reset()
{
    m_entries.clear();
    m_timer.stop();
    m_moving = false;
}

void CardTransitions::endPaint()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->seen == m_paint)
            ++it;
        else
            it = m_entries.erase(it);
    }
    if (m_moving && !m_timer.isActive())
        m_timer.start();
    else if (!m_moving)
        m_timer.stop();
}

} // namespace korvane

#include "moc_card_transitions.cpp"
