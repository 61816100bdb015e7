#pragma once

#include <QDateTime>
#include <QLabel>
#include <functional>

namespace korvane {

class Clock;

// A time told relative to now ("Il y a 16 min", "Modifié il y a 1 min"), told again each
// time it is drawn: shown again a while later, it says how long ago it is then, as the
// browser's rows, which draw their dates as they paint, do.
class RelativeTimeLabel : public QLabel {
    Q_OBJECT
public:
    using Phrase = std::function<QString(const QDateTime& time, const Clock& clock)>;

    // Without a clock the label stays empty.
    RelativeTimeLabel(Phrase phrase, const Clock* clock, QWidget* parent = nullptr);

    void setTime(const QDateTime& time);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Phrase m_phrase;
    const Clock* m_clock;
    QDateTime m_time;
};

} // namespace korvane
