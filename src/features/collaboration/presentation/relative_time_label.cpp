#include "features/collaboration/presentation/relative_time_label.h"

#include "core/common/clock.h"

namespace korvane {

RelativeTimeLabel::RelativeTimeLabel(Phrase phrase, const Clock* clock, QWidget* parent)
    : QLabel(parent)
    , m_phrase(std::move(phrase))
    , m_clock(clock)
{
    setTextFormat(Qt::PlainText);
}

void RelativeTimeLabel::setTime(const QDateTime& time)
{
    m_time = time;
    refresh();
}

void RelativeTimeLabel::paintEvent(QPaintEvent* event)
{
    refresh();
    QLabel::paintEvent(event);
}

void RelativeTimeLabel::refresh()
{
    const QString phrase = m_clock && m_phrase ? m_phrase(m_time, *m_clock) : QString();
    if (phrase != text())
        setText(phrase);
}

} // namespace korvane

#include "moc_relative_time_label.cpp"
