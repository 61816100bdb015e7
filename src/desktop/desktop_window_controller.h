#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class DesktopWindow;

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

    void initialize(bool startHidden);
    void show();
    void quit();
    void enterCompactPopup(std::optional<QSize> size = std::nullopt);
    void exitCompactPopup();

    bool isCompactPopup() const { return m_popupMode; }
    DesktopWindow& window() { return m_window; }

    // The bounds of a window of that size centred in the area (kept in place without one);
    // a size larger than the area is cut to it, so that no edge lies off screen.
    static QRect centred(const QSize& size, const QRect& area, const QRect& current);
    // Bounds kept where they are while they lie within the area; otherwise cut to its size
    // and centred in it (a display that has shrunk since they were taken).
    static QRect fitted(const QRect& bounds, const QRect& area);

private:
    void applySizeCentred(const QSize& size);
    void applyMinimumSize(const QSize& size);
    void keepWithinDisplay();

    DesktopWindow& m_window;
    ExitProcess m_exitProcess;
    bool m_popupMode = false;
    bool m_visibleBeforePopup = false;
    std::optional<QRect> m_boundsBeforePopup;
};

} // namespace korvane
