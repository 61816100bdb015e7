#include "desktop/freedesktop_notification_sink.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace korvane {

namespace {
constexpr int kCapabilitiesTimeoutMs = 1000;
} // namespace

FreedesktopNotificationSink::FreedesktopNotificationSink(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

bool FreedesktopNotificationSink::setUp(const QString& applicationName)
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // Running now, or started by the bus on the first call.
    const QDBusReply<bool> registered = m_bus.interface()->isServiceRegistered(service);
    const bool running = registered.isValid() && registered.value();
    if (!running) {
        const QDBusReply<QStringList> activatable = m_bus.interface()->activatableServiceNames();
        if (!activatable.isValid() || !activatable.value().contains(service))
            return false;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities"));
    const QDBusReply<QStringList> capabilities = m_bus.call(call, QDBus::Block, kCapabilitiesTimeoutMs);
    if (!capabilities.isValid())
        return false;
    m_bodyMarkup = capabilities.value().contains(QStringLiteral("body-markup"));
    m_applicationName = applicationName;
    return true;
}

void FreedesktopNotificationSink::show(const QString& title, const QString& body)
{
    // A server that reads markup in the body gets it escaped: the body is plain text and
    // may come from other users.
    const QString shownBody = m_bodyMarkup ? body.toHtmlEscaped() : body;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    call << m_applicationName << uint(0) << QString() << title << shownBody << QStringList() << QVariantMap()
         << int(-1);
    m_bus.asyncCall(call);
}

} // namespace korvane
