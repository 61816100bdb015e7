/*
 * Funnels open, close and toggle through one setter, so listeners hear openChanged only when the
 * flag flips; opening an already open panel does nothing.
 */
#include "features/upload/application/transfers_panel_controller.h"

namespace korvane {

void TransfersPanelController::open()
{
    setOpen(true);
}

void TransfersPanelController::close()
{
    setOpen(false);
}

bool TransfersPanelController::toggle()
{
    setOpen(!m_open);
    return m_open;
}

void TransfersPanelController::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged(open);
}

} // namespace korvane

#include "moc_transfers_panel_controller.cpp"
