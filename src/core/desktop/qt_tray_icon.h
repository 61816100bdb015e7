/*
 * Declares a tray icon that implements the TrayIcon interface by owning a QSystemTrayIcon and its
 * menu.
 */
#pragma once

#include "core/desktop/tray_icon.h"

#include <QObject>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace korvane {

// The tray icon over QSystemTrayIcon with a context menu.
class QtTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    explicit QtTrayIcon(QObject* parent = nullptr);
    // Needs a body where QMenu and QSystemTrayIcon are complete types, since the unique_ptr
    // members delete them.
    ~QtTrayIcon() override;

    void setIcon(const QString& iconName) override;
    void setToolTip(const QString& toolTip) override;
    void setMenu(const QList<TrayMenuEntry>& entries) override;
    void setEvents(Events events) override;
    void show() override;
    bool supportsMessages() const override;
    void showMessage(const QString& title, const QString& body) override;

    QSystemTrayIcon& systemTrayIcon() const { return *m_icon; }
    QMenu& menu() const { return *m_menu; }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    // Held here because QSystemTrayIcon does not own its context menu; destroyed before m_icon.
    std::unique_ptr<QMenu> m_menu;
    Events m_events;
};

} // namespace korvane
