#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPaintEvent;

namespace korvane {

// The 6-pixel bar with fully rounded ends that the storage gauges fill to the share used.
class QuotaBar : public QWidget {
public:
    // The track's tone: the rail's card sits on a lighter surface than the other gauges.
    enum class Track { high, highest };

    QuotaBar(const QString& objectName, Track track, QWidget* parent);

    void set(double ratio, const QColor& fill);
    double ratio() const { return m_ratio; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Track m_track;
    double m_ratio = 0;
    QColor m_fill;
};

} // namespace korvane
