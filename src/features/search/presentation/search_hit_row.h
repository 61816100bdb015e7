#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class Clock;
struct DriveItem;

// A whole-row button over one hit: its icon tinted in a rounded square, its name, and
// "Dossier" or the size and the date of its last change. It is tinted under the mouse
// and while it is the keyboard's current entry.
class SearchHitRow : public QWidget {
    Q_OBJECT
public:
    SearchHitRow(const DriveItem& item, const Clock& clock, std::function<void()> open, QWidget* parent);

    void setCurrent(bool current);
    void activate() { m_open(); }
    const QString& itemId() const { return m_itemId; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_itemId;
    std::function<void()> m_open;
    bool m_current = false;
};

} // namespace korvane
