#pragma once

#include "desktop/desktop_window.h"

namespace korvane {

// Turns the close box into hiding, so the application goes on in the tray.
class HideToTrayListener final : public DesktopWindowListener {
public:
    explicit HideToTrayListener(DesktopWindow& window)
        : m_window(window)
    {
    }

    void onWindowClose() override;

private:
    DesktopWindow& m_window;
};

} // namespace korvane
