#pragma once

#include <QObject>
#include <functional>

namespace korvane {

// Runs `turn` once on a later turn of the event loop, however often it is asked for
// before then: work taken a share at a time lets the input and the paint waiting in the
// loop come between the shares.
//   NextTurn m_nextTurn { this, [this] { m_checkedThisTurn = 0; acceptPending(); } };
//   ... m_nextTurn.request();
class NextTurn {
public:
    NextTurn(QObject* context, std::function<void()> turn);

    void request();

private:
    QObject* m_context;
    std::function<void()> m_turn;
    bool m_requested = false;
};

} // namespace korvane
