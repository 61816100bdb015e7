/*
 * Keeps the tray icon, tooltip and menu in step with the sync state and the paused flag, and turns
 * clicks into window calls or the pause callback. initialize must succeed first: until then, state
 * and pause updates are ignored and not remembered. Each later update compares with the stored
 * value, so repeated reports do not touch the platform tray.
 */
#include "desktop/korva_tray_service.h"

#include "desktop/desktop_window_controller.h"

namespace korvane {

KorvaTrayService::KorvaTrayService(TrayIcon& tray, DesktopWindowController& window)
    : m_tray(tray)
    , m_window(window)
{
}

QString KorvaTrayService::iconNameFor(TraySyncState state)
{
    switch (state) {
    case TraySyncState::idle:
        return QStringLiteral("tray_idle");
    case TraySyncState::syncing:
        return QStringLiteral("tray_syncing");
    case TraySyncState::error:
        return QStringLiteral("tray_error");
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return QStringLiteral("tray_idle");
}

QString KorvaTrayService::toolTipFor(TraySyncState state)
{
    switch (state) {
    case TraySyncState::idle:
        return QStringLiteral("Korvane — tous les fichiers sont a jour");
    case TraySyncState::syncing:
        return QStringLiteral("Korvane — synchronisation en cours...");
    case TraySyncState::error:
        return QStringLiteral("Korvane — un ou plusieurs transferts ont echoue");
    }
    return startToolTip;
}

QList<TrayMenuEntry> KorvaTrayService::menuEntries() const
{
    // An entry with an empty key and label stands for a separator line.
    const TrayMenuEntry separator { QString(), QString(), false };
    return {
        { QStringLiteral("open"), QStringLiteral("Ouvrir Korvane") },
        separator,
        { QStringLiteral("pause"), m_syncPaused ? resumeLabel : pauseLabel },
        { QStringLiteral("settings"), QStringLiteral("Paramètres") },
        separator,
        { QStringLiteral("quit"), QStringLiteral("Quitter Korvane") },
    };
}

void KorvaTrayService::initialize()
{
    if (m_initialized)
        return;
    try {
        m_tray.setIcon(iconNameFor(TraySyncState::idle));
        m_tray.setToolTip(startToolTip);
        m_tray.setMenu(menuEntries());
        // The handlers capture this, so the service must outlive any event the tray can still
        // deliver.
        m_tray.setEvents(
            { [this] { onTrayIconLeftPress(); }, [this](const QString& key) { onTrayMenuItemClick(key); } });
        m_tray.show();
        // Set last, so a throw from any tray call above leaves it false and a later initialize
        // runs all the steps again.
        m_initialized = true;
    } catch (const std::exception&) {
    }
}

void KorvaTrayService::updateState(TraySyncState state)
{
    if (!m_initialized || state == m_state)
        return;
    m_state = state;
    try {
        m_tray.setIcon(iconNameFor(state));
        m_tray.setToolTip(toolTipFor(state));
    } catch (const std::exception&) {
    }
}

void KorvaTrayService::setSyncPaused(bool paused)
{
    if (!m_initialized || paused == m_syncPaused)
        return;
    m_syncPaused = paused;
    try {
        // The whole menu is set again because the pause item's label depends on the flag just
        // stored.
        m_tray.setMenu(menuEntries());
    } catch (const std::exception&) {
    }
}

void KorvaTrayService::onTrayIconLeftPress()
{
    m_window.show();
}

void KorvaTrayService::onTrayMenuItemClick(const QString& key)
{
    // Both items only bring up the window; settings opens no page of its own here.
    if (key == QLatin1String("open") || key == QLatin1String("settings")) {
        m_window.show();
    } else if (key == QLatin1String("pause")) {
        // The paused flag and the label stay as they are here; they change when setSyncPaused is
        // called.
        if (m_pauseCallback)
            m_pauseCallback();
    } else if (key == QLatin1String("quit")) {
        m_window.quit();
    }
}

} // namespace korvane
