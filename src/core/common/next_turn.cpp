#include "core/common/next_turn.h"

#include <QMetaObject>

namespace korvane {

NextTurn::NextTurn(QObject* context, std::function<void()> turn)
    : m_context(context)
    , m_turn(std::move(turn))
{
}

void NextTurn::request()
{
    if (m_requested)
        return;
    m_requested = true;
    // Queued behind whatever the loop already holds; gone with the context.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_requested = false;
            m_turn();
        },
        Qt::QueuedConnection);
}

} // namespace korvane
