/*
 * Gives each user name a loopback port and moves command lines over it from a later launch to the
 * running instance. The running side calls tryBind() and then listen(); when binding fails, the
 * later launch can call forward(), which sends the text made by encodeRequest(). decodeRequest()
 * and checkGreeting() read the two directions of that exchange. Both ends check the other's owner,
 * with the platform's check filled in when the caller gives none.
 */
#include "desktop/single_instance.h"

#include "core/intents/launch_flags.h"
#include "desktop/forward_client.h"
#include "desktop/proc_net_peer_credential_check.h"
#include "desktop/single_instance_listener.h"
#include "desktop/sock_diag_peer_credential_check.h"
#include "platform_adapter/system_environment.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTcpServer>

namespace korvane {

QString SingleInstance::userName(const Environment& env)
{
    return env.userName();
}

quint32 SingleInstance::fnv1a(const QString& text)
{
    quint32 h = 2166136261u;
    for (const QChar unit : text) {
        h ^= unit.unicode();
        h *= 16777619u; // wraps modulo 2^32
    }
    return h;
}

quint16 SingleInstance::portForUser(const QString& userName)
{
    // The result lies in 47000 to 47999. For the name "a" the hash is 3826002220, the remainder
    // 220 and the port 47220. Two users can land on the same port, so the port alone does not tell
    // whose instance answers.
    return static_cast<quint16>(47000 + fnv1a(userName) % 1000);
}

quint16 SingleInstance::portFor(const Environment& env)
{
    return portForUser(userName(env));
}

quint16 SingleInstance::port()
{
    return portFor(SystemEnvironment());
}

std::unique_ptr<QTcpServer> SingleInstance::tryBind(quint16 port)
{
    auto server = std::make_unique<QTcpServer>();
    // Bound to the loopback address, so other machines cannot connect. The null result covers any
    // reason for which listening fails.
    if (!server->listen(QHostAddress::LocalHost, port))
        return nullptr;
    return server;
}

QCoro::Task<bool> SingleInstance::forward(QStringList args, quint16 port, std::chrono::milliseconds ackWait,
    std::shared_ptr<const PeerCredentialCheck> listenerCheck)
{
    if (!listenerCheck)
        listenerCheck = platformPeerCheck();
    // Heap-allocated and released later: the coroutine resumes inside the client's signal.
    auto* client = new Internal::ForwardClient(encodeRequest(args), port, ackWait, std::move(listenerCheck));
    client->start();
    // The client may finish within start(). Its signal would then have passed before anyone
    // awaited it, and the coroutine would wait forever.
    if (!client->isDone())
        co_await qCoro(client, &Internal::ForwardClient::finished);
    // Read before the client is handed over for deletion.
    const bool delivered = client->delivered();
    client->deleteLater();
    co_return delivered;
}

SingleInstanceListener* SingleInstance::listen(QTcpServer* server, Handler handler, ListenOptions options)
{
    // Filled in here because the listener refuses peers when it has no check.
    if (!options.peerCheck)
        options.peerCheck = platformPeerCheck();
    return new SingleInstanceListener(server, std::move(handler), std::move(options));
}

std::shared_ptr<const PeerCredentialCheck> SingleInstance::platformPeerCheck()
{
    // The kernel's socket table in /proc serves only where sock_diag is refused: reading
    // it costs time in proportion to every socket on the machine.
    return std::make_shared<SockDiagPeerCredentialCheck>(std::make_shared<ProcNetPeerCredentialCheck>());
}

bool SingleInstance::isQuitRequest(const QStringList& args)
{
    return LaunchFlags::isQuitRequest(args);
}

QByteArray SingleInstance::encodeRequest(const QStringList& args)
{
    // The arguments "a" and "b c" become the line ["a","b c"]. JSON writes a newline inside an
    // argument as an escape, so a raw newline can only end a line and decodeRequest() may split on
    // it.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact);
    return requestHeader + '\n' + json + '\n';
}

std::optional<QStringList> SingleInstance::decodeRequest(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('\n'));
    // An encoded request splits into header, JSON and an empty rest; what follows the second line
    // is ignored. The header must match exactly, without trimming.
    if (parts.size() < 2 || parts.at(0) != QLatin1String(requestHeader))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(parts.at(1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList args;
    for (const QJsonValue& value : document.array()) {
        // Elements other than strings are turned into text instead of failing the request: [1,
        // true, null, ["x"]] gives "1", "true", "null" and "["x"]".
        switch (value.type()) {
        case QJsonValue::String:
            args.append(value.toString());
            break;
        case QJsonValue::Bool:
            args.append(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        case QJsonValue::Double:
            args.append(value.toVariant().toString());
            break;
        case QJsonValue::Null:
            args.append(QStringLiteral("null"));
            break;
        case QJsonValue::Array:
            args.append(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
            break;
        case QJsonValue::Object:
            args.append(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
            break;
        case QJsonValue::Undefined:
            break;
        }
    }
    return args;
}

std::optional<bool> SingleInstance::checkGreeting(const QString& received)
{
    const qsizetype newline = received.indexOf(QLatin1Char('\n'));
    // Part of a greeting, such as "KORV", is no answer yet: the caller has to ask again with more
    // text.
    if (newline < 0)
        return std::nullopt;
    // Trimming both sides lets a line ending in carriage return and newline match too.
    return received.first(newline).trimmed() == QLatin1String(greeting.trimmed());
}

} // namespace korvane
