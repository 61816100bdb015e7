#pragma once

#include <QWidget>

class QPainter;
class QRectF;

namespace korvane {

struct ColorScheme;

// The design system's synchronisation states of an item, in their declared order. In a
// namespace of their own: the local database's row type of the same name is another type.
namespace badge {
enum class SyncState { synced, syncing, pending, conflict, onlineOnly, failed };
} // namespace badge

// A small round marker of an item's sync state: a ring and an icon in the state's colour
// on the surface, with the state's tooltip. Lists that draw thousands of rows paint it
// with paint(); screens may place the widget.
class SyncBadge : public QWidget {
    Q_OBJECT
public:
    SyncBadge(badge::SyncState state, int diameter, QWidget* parent = nullptr);

    static QColor color(badge::SyncState state, const ColorScheme& scheme);
    static QString tooltip(badge::SyncState state);
    // Draws the badge into `rect` (a square; its side is the diameter).
    static void paint(QPainter& painter, const QRectF& rect, badge::SyncState state, const ColorScheme& scheme);

    badge::SyncState state() const { return m_state; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    badge::SyncState m_state;
    int m_diameter;
};

} // namespace korvane
