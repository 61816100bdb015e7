/*
 * Starts the notification object on its own thread and waits until its attempt to register on the
 * session bus has finished. D-Bus calls then run the exported slots on that thread, where each
 * notification is printed and numbered. Only the start-up result passes between the two threads,
 * guarded by a semaphore.
 */
#include "recording_notification_server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSemaphore>
#include <QTextStream>
#include <QThread>

namespace korvane::preview {

RecordingNotificationServer::RecordingNotificationServer(bool bodyMarkup)
    : m_bodyMarkup(bodyMarkup)
{
}

bool RecordingNotificationServer::startInBackground(bool bodyMarkup)
{
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("recording-notification-server"));
    auto* server = new RecordingNotificationServer(bodyMarkup);
    server->moveToThread(thread);
    QSemaphore ready;
    bool registered = false;
    // With the already moved server as context, the lambda runs on the new thread. It writes to
    // locals of the waiting function, so the release comes last and the acquire precedes the
    // return.
    QObject::connect(thread, &QThread::started, server, [server, &ready, &registered] {
        QDBusConnection bus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("recording-notifications"));
        // The object is exported before the name is taken, so a client that finds the name also
        // finds the object. If the export fails, the name is not requested.
        registered = bus.registerObject(
                         QStringLiteral("/org/freedesktop/Notifications"), server, QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
        ready.release();
    });
    thread->start();
    ready.acquire();
    return registered;
}

QStringList RecordingNotificationServer::GetCapabilities()
{
    QStringList capabilities { QStringLiteral("body") };
    if (m_bodyMarkup)
        capabilities << QStringLiteral("body-markup");
    return capabilities;
}

uint RecordingNotificationServer::Notify(const QString& appName, uint, const QString&, const QString& summary,
    const QString& body, const QStringList&, const QVariantMap&, int)
{
    QTextStream out(stdout);
    out << "Notify app=\"" << appName << "\" summary=\"" << summary << "\" body=\"" << body << "\"\n";
    out.flush();
    // Ids run 1, 2, 3; the id to replace is ignored, so a replacement gets a new id too.
    return m_next++;
}

QString RecordingNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("preview");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("recording-notifications");
}

} // namespace korvane::preview
