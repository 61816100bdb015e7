#pragma once

#include "desktop/tray_icon.h"
#include "desktop/tray_sync_state.h"

#include <QString>
#include <functional>
#include <utility>

namespace korvane {

class DesktopWindowController;

// The tray icon, its tooltip by sync state and its menu (open, pause or resume the local
// mirror, settings, quit). Platform failures are swallowed.
class KorvaTrayService {
public:
    static inline const QString startToolTip = QStringLiteral("Korvane — synchronisation des fichiers");
    static inline const QString pauseLabel = QStringLiteral("Mettre en pause la synchronisation");
    static inline const QString resumeLabel = QStringLiteral("Reprendre la synchronisation");

    KorvaTrayService(TrayIcon& tray, DesktopWindowController& window);

    // Once; a second call does nothing. A failure leaves the service uninitialised.
    void initialize();
    // Sets the state's icon and tooltip, only when the state changes.
    void updateState(TraySyncState state);
    void setSyncPaused(bool paused);
    // Called by the pause item; set by the root view.
    void setPauseCallback(std::function<void()> callback) { m_pauseCallback = std::move(callback); }

    void onTrayMenuItemClick(const QString& key);
    void onTrayIconLeftPress();

    bool isInitialized() const { return m_initialized; }
    TraySyncState currentState() const { return m_state; }
    bool isSyncPaused() const { return m_syncPaused; }
    QList<TrayMenuEntry> menuEntries() const;

    static QString iconNameFor(TraySyncState state);
    static QString toolTipFor(TraySyncState state);

private:
    TrayIcon& m_tray;
    DesktopWindowController& m_window;
    bool m_initialized = false;
    TraySyncState m_state = TraySyncState::idle;
    bool m_syncPaused = false;
    std::function<void()> m_pauseCallback;
};

} // namespace korvane
