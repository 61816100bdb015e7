/*
 * Sizes, places, shows and closes the main window, and switches it in and out of a compact popup.
 * Placement works on the outer rectangle, frame included, then converts back to the client area
 * the window expects. The last requested size and minimum are remembered, so followFrame can apply
 * them again with the current frame margins. The public operations catch the window's exceptions,
 * which skips their remaining steps.
 */
#include "desktop/desktop_window_controller.h"

#include "desktop/desktop_window.h"

#include <QCoreApplication>
#include <exception>

namespace korvane {

DesktopWindowController::DesktopWindowController(DesktopWindow& window, ExitProcess exitProcess)
    : m_window(window)
    , m_exitProcess(std::move(exitProcess))
{
    if (!m_exitProcess)
        m_exitProcess = [](int code) { QCoreApplication::exit(code); };
    m_window.addListener(&m_frameFollower);
}

// The window is held by reference and used here, so it must outlive the controller.
DesktopWindowController::~DesktopWindowController()
{
    m_window.removeListener(&m_frameFollower);
}

// A size of 1000 x 700 with a frame of 1 left, 31 top, 1 right and 1 bottom is 1002 x 732 outside.
// Centred in 1920 x 1040 at the origin, that starts at (459, 154), so the client area starts at
// (460, 185). A larger size is cut to the area; an empty area keeps the current corner.
QRect DesktopWindowController::centred(const QSize& size, const QRect& area, const QRect& current, const QMargins& frame)
{
    if (area.isEmpty())
        return QRect(current.topLeft(), size);
    const QSize outer = size.grownBy(frame).boundedTo(area.size());
    const QPoint outerTopLeft(
        area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    return QRect(outerTopLeft + QPoint(frame.left(), frame.top()), outer.shrunkBy(frame));
}

// Bounds whose frame also fits are returned untouched; otherwise the window is centred again, not
// just nudged inside.
QRect DesktopWindowController::fitted(const QRect& bounds, const QRect& area, const QMargins& frame)
{
    if (area.isEmpty() || area.contains(bounds.marginsAdded(frame)))
        return bounds;
    return centred(bounds.size(), area, bounds, frame);
}

void DesktopWindowController::applySizeCentred(const QSize& size)
{
    const QRect bounds = centred(size, m_window.availableAreaUnderPointer(), m_window.bounds(), m_window.frameMargins());
    m_window.setBounds(bounds);
    // Keeps the requested size beside the bounds set, as the bounds may have been cut to the
    // display.
    m_lastPlacement = Placement { size, bounds };
}

// A minimum larger than the display would stretch the window past its edges again.
void DesktopWindowController::applyMinimumSize(const QSize& size)
{
    const QRect area = m_window.availableAreaUnderPointer();
    m_window.setMinimumSize(area.isEmpty() ? size : size.boundedTo(area.size().shrunkBy(m_window.frameMargins())));
    // Stores the uncut minimum, so a later call on a larger display can apply it in full.
    m_lastMinimum = size;
}

// Bounds the window kept while hidden, or that were remembered, may belong to a larger
// display than the one it shows on now.
void DesktopWindowController::keepWithinDisplay()
{
    const QRect bounds = m_window.bounds();
    const QRect kept = fitted(bounds, m_window.availableAreaUnderPointer(), m_window.frameMargins());
    if (kept != bounds)
        m_window.setBounds(kept);
}

void DesktopWindowController::followFrame()
{
    try {
        if (m_lastMinimum)
            applyMinimumSize(*m_lastMinimum);
        // Unchanged bounds mean nobody has moved or resized the window since it was placed, so it
        // can be centred again for the new frame. Otherwise its position is respected and
        // corrected only if it leaves the display.
        if (m_lastPlacement && m_lastPlacement->applied == m_window.bounds())
            applySizeCentred(m_lastPlacement->size);
        else
            keepWithinDisplay();
    } catch (const std::exception&) {
    }
}

void DesktopWindowController::initialize(bool startHidden)
{
    try {
        m_window.setNormalTitleBar();
        if (m_window.isFullScreen())
            m_window.leaveFullScreen();
        if (m_window.isMaximized())
            m_window.unmaximize();
        if (m_window.isMinimized())
            m_window.restore();
        applySizeCentred(normalSize);
        applyMinimumSize(minimumSize);
        m_window.setShownInTaskbar(true);
        m_window.setTitle(title);
        if (!startHidden) {
            m_window.show();
            m_window.focus();
        }
        // Comes last: if an earlier step throws, this call has not yet blocked the close box.
        m_window.setPreventClose(true);
    } catch (const std::exception&) {
        // The window stays as the platform left it.
    }
}

void DesktopWindowController::show()
{
    try {
        keepWithinDisplay();
        m_window.show();
        m_window.focus();
    } catch (const std::exception&) {
    }
}

void DesktopWindowController::quit()
{
    try {
        m_window.destroy();
    } catch (const std::exception&) {
        // If the window cannot be destroyed, the process is still asked to end, with exit code 0.
        m_exitProcess(0);
    }
}

void DesktopWindowController::enterCompactPopup(std::optional<QSize> size)
{
    try {
        m_visibleBeforePopup = m_window.isVisible();
        m_boundsBeforePopup.reset();
        if (m_visibleBeforePopup)
            m_boundsBeforePopup = m_window.bounds();
        m_popupMode = true;
        // The popup's minimum replaces the previous one before the size is set, so the old limit
        // no longer applies to it.
        applyMinimumSize(popupMinimumSize);
        applySizeCentred(size.value_or(defaultPopupSize));
        m_window.setAlwaysOnTop(true);
        m_window.show();
        m_window.focus();
    } catch (const std::exception&) {
    }
}

void DesktopWindowController::exitCompactPopup()
{
    if (!m_popupMode)
        return;
    // Taken and cleared before any window call, so a failure below cannot leave old bounds for a
    // later exit.
    const std::optional<QRect> earlierBounds = std::exchange(m_boundsBeforePopup, std::nullopt);
    try {
        m_popupMode = false;
        m_window.setAlwaysOnTop(false);
        applyMinimumSize(minimumSize);
        if (m_visibleBeforePopup && earlierBounds) {
            // The display under the pointer may have changed while the popup was open, so the
            // earlier bounds are fitted again.
            m_window.setBounds(fitted(*earlierBounds, m_window.availableAreaUnderPointer(), m_window.frameMargins()));
            m_window.show();
            m_window.focus();
        } else {
            // A window hidden before the popup goes back to hidden, but at its normal size for the
            // next show.
            applySizeCentred(normalSize);
            m_window.hide();
        }
    } catch (const std::exception&) {
    }
}

} // namespace korvane
