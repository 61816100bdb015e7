#pragma once

#include "desktop/desktop_window.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

// Prepares, shows, quits the main window and switches it to the compact always-on-top
// pop-up and back. Every platform failure is swallowed; quit falls back to ending the
// process.
class DesktopWindowController {
public:
    static constexpr QSize normalSize { 1200, 780 };
    static constexpr QSize minimumSize { 900, 600 };
    static constexpr QSize popupMinimumSize { 360, 420 };
    static constexpr QSize defaultPopupSize { 460, 640 };
    static inline const QString title = QStringLiteral("Korvane");

    using ExitProcess = std::function<void(int code)>;

    // exitProcess ends the process when destroying the window fails (default: leaves the
    // event loop with the code).
    explicit DesktopWindowController(DesktopWindow& window, ExitProcess exitProcess = {});
    ~DesktopWindowController();
    DesktopWindowController(const DesktopWindowController&) = delete;
    DesktopWindowController& operator=(const DesktopWindowController&) = delete;

    void initialize(bool startHidden);
    void show();
    void quit();
    void enterCompactPopup(std::optional<QSize> size = std::nullopt);
    void exitCompactPopup();

    bool isCompactPopup() const { return m_popupMode; }
    DesktopWindow& window() { return m_window; }

    // The bounds of a window of that size centred in the area, its frame counted (kept in
    // place without an area); a window whose frame would not fit is cut to the area less
    // the frame, so that no edge, and no title bar, lies off screen.
    static QRect centred(const QSize& size, const QRect& area, const QRect& current, const QMargins& frame = {});
    // Bounds kept where they are while they lie within the area with their frame;
    // otherwise cut and centred as above (a display that has shrunk since they were taken).
    static QRect fitted(const QRect& bounds, const QRect& area, const QMargins& frame = {});

private:
    // The window manager's frame is known only once the window is on screen: the size
    // last applied is applied again with it, unless the window was moved or sized since.
    class FrameFollower final : public DesktopWindowListener {
    public:
        explicit FrameFollower(DesktopWindowController& owner) : m_owner(owner) {}
        void onWindowClose() override {}
        void onFrameMarginsChanged() override { m_owner.followFrame(); }

    private:
        DesktopWindowController& m_owner;
    };
    struct Placement {
        QSize size;
        QRect applied;
    };

    void followFrame();
    void applySizeCentred(const QSize& size);
    void applyMinimumSize(const QSize& size);
    void keepWithinDisplay();

    DesktopWindow& m_window;
    ExitProcess m_exitProcess;
    bool m_popupMode = false;
    bool m_visibleBeforePopup = false;
    std::optional<QRect> m_boundsBeforePopup;
    std::optional<Placement> m_lastPlacement;
    std::optional<QSize> m_lastMinimum;
    FrameFollower m_frameFollower { *this };
};

} // namespace korvane
