#pragma once

#include "desktop/tray_icon.h"

#include <QObject>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace korvane {

// The tray icon over QSystemTrayIcon with a context menu.
class QtTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    explicit QtTrayIcon(QObject* parent = nullptr);
    ~QtTrayIcon() override;

    void setIcon(const QString& iconName) override;
    void setToolTip(const QString& toolTip) override;
    void setMenu(const QList<TrayMenuEntry>& entries) override;
    void setEvents(Events events) override;
    void show() override;
    bool supportsMessages() const override;
    void showMessage(const QString& title, const QString& body) override;

    // A notification body as the tray's messages take it: escaped where they reach a
    // notification server, which reads markup in bodies (an <img> there opens a local
    // file), as typed where the tray draws the message itself as plain text.
    static QString messageBody(const QString& body, bool readsMarkup);
    // Whether this desktop's tray messages go to a notification server: the tray is
    // served over the session bus, as Qt does wherever a status-notifier host runs.
    static bool messagesReadMarkup();

    QSystemTrayIcon& systemTrayIcon() const { return *m_icon; }
    QMenu& menu() const { return *m_menu; }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    Events m_events;
    std::optional<bool> m_messagesReadMarkup;
};

} // namespace korvane
