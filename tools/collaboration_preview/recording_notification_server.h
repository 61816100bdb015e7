#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QThread;

namespace korvane::preview {

// A desktop notification service on the session bus that prints every notification it
// is sent, so that what the application sends can be seen without a desktop. It answers
// from a thread of its own: the client's set-up call blocks the main thread.
class RecordingNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // True when the service name could be taken on the session bus.
    static bool startInBackground(bool bodyMarkup);

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    explicit RecordingNotificationServer(bool bodyMarkup);

    bool m_bodyMarkup;
    uint m_next = 1;
};

} // namespace korvane::preview
