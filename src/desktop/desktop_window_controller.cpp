#include "desktop/desktop_window_controller.h"

#include "desktop/desktop_window.h"

#include <QCoreApplication>

namespace korvane {

DesktopWindowController::DesktopWindowController(DesktopWindow& window, ExitProcess exitProcess)
    : m_window(window)
    , m_exitProcess(std::move(exitProcess))
{
    if (!m_exitProcess)
        m_exitProcess = [](int code) { QCoreApplication::exit(code); };
}

QRect DesktopWindowController::centred(const QSize& size, const QRect& area, const QRect& current)
{
    if (area.isEmpty())
        return QRect(current.topLeft(), size);
    const QSize shown = size.boundedTo(area.size());
    const QPoint topLeft(area.x() + (area.width() - shown.width()) / 2, area.y() + (area.height() - shown.height()) / 2);
    return QRect(topLeft, shown);
}

QRect DesktopWindowController::fitted(const QRect& bounds, const QRect& area)
{
    if (area.isEmpty() || area.contains(bounds))
        return bounds;
    return centred(bounds.size(), area, bounds);
}

void DesktopWindowController::applySizeCentred(const QSize& size)
{
    m_window.setBounds(centred(size, m_window.availableAreaUnderPointer(), m_window.bounds()));
}

// A minimum larger than the display would stretch the window past its edges again.
void DesktopWindowController::applyMinimumSize(const QSize& size)
{
    const QRect area = m_window.availableAreaUnderPointer();
    m_window.setMinimumSize(area.isEmpty() ? size : size.boundedTo(area.size()));
}

// Bounds the window kept while hidden, or that were remembered, may belong to a larger
// display than the one it shows on now.
void DesktopWindowController::keepWithinDisplay()
{
    const QRect bounds = m_window.bounds();
    const QRect kept = fitted(bounds, m_window.availableAreaUnderPointer());
    if (kept != bounds)
        m_window.setBounds(kept);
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
    const std::optional<QRect> earlierBounds = std::exchange(m_boundsBeforePopup, std::nullopt);
    try {
        m_popupMode = false;
        m_window.setAlwaysOnTop(false);
        applyMinimumSize(minimumSize);
        if (m_visibleBeforePopup && earlierBounds) {
            m_window.setBounds(fitted(*earlierBounds, m_window.availableAreaUnderPointer()));
            m_window.show();
            m_window.focus();
        } else {
            applySizeCentred(normalSize);
            m_window.hide();
        }
    } catch (const std::exception&) {
    }
}

} // namespace korvane
