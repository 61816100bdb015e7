#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace korvane {

// Raised by a tray call that the platform refused.
class TrayIconError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TrayMenuEntry {
    QString key; // empty for a separator
    QString label;
    bool enabled = true;

    bool isSeparator() const { return key.isEmpty(); }
    bool operator==(const TrayMenuEntry&) const = default;
};

// The notification-area icon as the tray service sees it; any call may throw
// TrayIconError. The platform pops the menu up itself on a right press.
class TrayIcon {
public:
    struct Events {
        std::function<void()> leftPress;
        std::function<void(const QString& key)> menuItemClick;
    };

    virtual ~TrayIcon() = default;

    // iconName is the stem of one of the tray icon files ("tray_idle", ...).
    virtual void setIcon(const QString& iconName) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setMenu(const QList<TrayMenuEntry>& entries) = 0;
    virtual void setEvents(Events events) = 0;
    virtual void show() = 0;

    // Whether the tray can show a balloon message now, and showing one.
    virtual bool supportsMessages() const = 0;
    virtual void showMessage(const QString& title, const QString& body) = 0;
};

} // namespace korvane
