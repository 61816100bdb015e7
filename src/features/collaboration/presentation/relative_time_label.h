#pragma once

#include <QDateTime>
#include <QLabel>
#include <functional>

namespace korvane {

class Clock;
class TimerSource;

// A time told relative to now ("Il y a 16 min", "Modifié il y a 1 min"), told again each
// time it is drawn and, while it shows, every half minute: left on screen, it keeps
// saying how long ago it is, as the browser's rows, which draw their dates as they
// paint, do.
class RelativeTimeLabel : public QLabel {
    Q_OBJECT
public:
    using Phrase = std::function<QString(const QDateTime& time, const Clock& clock)>;
    static constexpr int kRetellMs = 30 * 1000;

    // Without a clock the label stays empty.
    RelativeTimeLabel(Phrase phrase, const Clock* clock, QWidget* parent = nullptr);

    void setTime(const QDateTime& time);
    // The timers of the retelling (Qt's by default; a test clock in tests).
    void setTimerSource(TimerSource* timers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void retellLater();

    Phrase m_phrase;
    const Clock* m_clock;
    QDateTime m_time;
    TimerSource* m_timers;
    // A timer armed before the source changed or the label hid is left to lapse.
    int m_retelling = 0;
    bool m_retellArmed = false;
};

} // namespace korvane
