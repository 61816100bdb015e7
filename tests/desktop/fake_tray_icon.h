/*
 * Provides a tray and a notification sink that keep what they are given in memory, so tests can
 * check it without a display or bus. Both can be made to fail: the tray on a named call, the sink
 * by refusing setup or by a special title.
 */
#pragma once

#include "desktop/notification_sink.h"
#include "desktop/tray_icon.h"

#include <QStringList>

namespace korvane::test {

// A tray that records what it was told and throws on the call named in failOn.
class FakeTrayIcon final : public TrayIcon {
public:
    QStringList calls;
    QString failOn;
    // Keeps each icon name in order, while toolTip and menu hold only the latest value.
    QStringList icons;
    QString toolTip;
    QList<TrayMenuEntry> menu;
    Events events;
    bool shown = false;
    // Only the answer of supportsMessages(); showMessage() records a balloon whatever it says.
    bool messages = true;
    QList<QStringList> balloons;

    void setIcon(const QString& iconName) override { record("setIcon"), icons.append(iconName); }
    void setToolTip(const QString& text) override { record("setToolTip"), toolTip = text; }
    void setMenu(const QList<TrayMenuEntry>& entries) override { record("setMenu"), menu = entries; }
    void setEvents(Events e) override { record("setEvents"), events = std::move(e); }
    void show() override { record("show"), shown = true; }
    bool supportsMessages() const override { return messages; }
    void showMessage(const QString& title, const QString& body) override
    {
        // If record() throws, no balloon is added.
        record("showMessage"), balloons.append({ title, body });
    }

    // Gives the label of the first entry with this key. An unknown key yields an empty string, so
    // a misspelt key looks like an empty label.
    QString labelOf(const QString& key) const
    {
        for (const TrayMenuEntry& entry : menu) {
            if (entry.key == key)
                return entry.label;
        }
        return {};
    }

private:
    void record(const char* name)
    {
        calls.append(QLatin1String(name));
        if (failOn == QLatin1String(name))
            throw TrayIconError(name);
    }
};

// A notification sink that records what it shows; setUp answers `available`.
class FakeNotificationSink final : public NotificationSink {
public:
    // The list belongs to the caller and must outlive the sink. Tests can still read it after the
    // sink has been moved into a notifier.
    explicit FakeNotificationSink(bool available, QList<QStringList>* shown)
        : m_available(available)
        , m_shown(shown)
    {
    }

    bool setUp(const QString& applicationName) override
    {
        m_applicationName = applicationName;
        return m_available;
    }
    void show(const QString& title, const QString& body) override
    {
        // Lets a single sink fail for one message and work for the next. It throws before the
        // append, so the failed message leaves no row.
        if (title == QLatin1String("throw"))
            throw std::runtime_error("notification refused");
        // Each row is application name, title, body; the name is the one last passed to setUp.
        m_shown->append({ m_applicationName, title, body });
    }

private:
    bool m_available;
    QList<QStringList>* m_shown;
    QString m_applicationName;
};

} // namespace korvane::test
