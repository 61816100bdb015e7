/*
 * Keeps a relative time phrase up to date while the label is visible. Setting the time, painting
 * and a repeating single-shot timer all go through refresh(), which recomputes the phrase from the
 * stored time and the clock.
 */
#include "features/collaboration/presentation/relative_time_label.h"

#include "core/common/clock.h"
#include "design_system/support/timer_source.h"

namespace korvane {

RelativeTimeLabel::RelativeTimeLabel(Phrase phrase, const Clock* clock, QWidget* parent)
    : QLabel(parent)
    , m_phrase(std::move(phrase))
    , m_clock(clock)
    , m_timers(&TimerSource::system())
{
    setTextFormat(Qt::PlainText);
}

void RelativeTimeLabel::setTime(const QDateTime& time)
{
    m_time = time;
    refresh();
}

void RelativeTimeLabel::setTimerSource(TimerSource* timers)
{
    m_timers = timers ? timers : &TimerSource::system();
    // Outdates the pending callback: one that captured 0 now finds 1 and returns without touching
    // the armed flag, which belongs to the new timer.
    ++m_retelling;
    m_retellArmed = false;
    if (isVisible())
        retellLater();
}

void RelativeTimeLabel::paintEvent(QPaintEvent* event)
{
    refresh();
    QLabel::paintEvent(event);
}

void RelativeTimeLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    retellLater();
}

void RelativeTimeLabel::retellLater()
{
    if (m_retellArmed || !m_clock)
        return;
    m_retellArmed = true;
    const int retelling = m_retelling;
    m_timers->singleShot(kRetellMs, this, [this, retelling] {
        if (retelling != m_retelling)
            return;
        m_retellArmed = false;
        // Hiding ends the chain here, and showEvent() starts it again.
        if (!isVisible())
            return;
        refresh();
        retellLater();
    });
}

void RelativeTimeLabel::refresh()
{
    const QString phrase = m_clock && m_phrase ? m_phrase(m_time, *m_clock) : QString();
    // setText() schedules a repaint and paintEvent() calls back here, so setting an unchanged
    // phrase would repaint endlessly.
    if (phrase != text())
        setText(phrase);
}

} // namespace korvane

#include "moc_relative_time_label.cpp"
