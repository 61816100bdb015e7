#pragma once

#include "features/files/presentation/item_card.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace korvane {

// The fades of the grid's cards: when a card's resting look changes (hovered, selected)
// its fill and border ease out over 120 ms and its hover cluster over 150 ms, from
// wherever they stood. A card seen for the first time starts at rest; reduced motion
// jumps straight there. Cards are forgotten once a paint no longer shows them.
class CardTransitions : public QObject {
    Q_OBJECT
public:
    static constexpr int kFillMs = 120;
    static constexpr int kClusterMs = 150;

    explicit CardTransitions(QObject* parent = nullptr);

    // Starts one paint of the grid.
    void beginPaint();
    // The look to paint a card with now, given the look it should settle at.
    ItemCard::Look look(const QString& itemId, const ItemCard::Look& target);
    // Ends the paint: cards it did not show are dropped.
    void endPaint();
    bool running() const { return m_timer.isActive(); }
    // Forgets every card and stops the frames (the grid is no longer shown).
    void reset();

Q_SIGNALS:
    // A frame of a running fade is due.
    void frame();

private:
    struct Entry {
        ItemCard::Look from;
        ItemCard::Look to;
        qint64 startedMs = 0;
        quint64 seen = 0;
    };
    ItemCard::Look current(const Entry& entry, qint64 nowMs) const;

    QHash<QString, Entry> m_entries;
    QElapsedTimer m_clock;
    QTimer m_timer;
    quint64 m_paint = 0;
    bool m_moving = false;
};

} // namespace korvane
