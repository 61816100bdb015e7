/*
 * Hides the window on a close request, provided closing is currently prevented.
 */
#include "desktop/hide_to_tray_listener.h"

namespace korvane {

void HideToTrayListener::onWindowClose()
{
    try {
        if (m_window.isPreventClose())
            m_window.hide();
    } catch (const std::exception&) {
    }
}

} // namespace korvane
