// A second process for the single-instance tests. Modes:
//   launch <port> <ackMs> <args...>  what start-up does with the port: bind, else forward;
//                                    exit 0 after a forward, 3 as an ordinary instance
//   first <port>                     the running instance: window, intents, listener;
//                                    prints "listening" and runs until told to quit
//   raw <port> <base64>              waits for the greeting, sends the bytes, closes
//   flood <port>                     waits for the greeting, then sends without end;
//                                    exit 0 once the other side cuts the connection
//   greeter <port>                   a listener that greets everyone; prints "listening",
//                                    then "received <bytes>" as each connection ends
//   window 0                         the first window, prepared as start-up does; once the
//                                    window manager framed it and the frame lies on screen,
//                                    centred (or after 10 s), prints "area", "frame" and
//                                    "client" rectangles as x y w h
#include "core/intents/shell_launch_intents.h"
#include "desktop/desktop_window_controller.h"
#include "desktop/forwarded_command_handler.h"
#include "desktop/hide_to_tray_listener.h"
#include "desktop/qt_desktop_window.h"
#include "desktop/single_instance.h"
#include "desktop/system_notifier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QCoroTask>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <optional>

using namespace korvane;

namespace {

constexpr int kSafetyTimeoutMs = 20000;

QCoro::Task<> launch(QStringList args, quint16 port, int ackMs)
{
    std::unique_ptr<QTcpServer> server = SingleInstance::tryBind(port);
    if (!server) {
        const std::chrono::milliseconds ackWait(ackMs);
        const bool forwarded = co_await SingleInstance::forward(args, port, ackWait);
        if (forwarded) {
            QCoreApplication::exit(0);
            co_return;
        }
    }
    std::printf("ordinary\n");
    std::fflush(stdout);
    QCoreApplication::exit(3);
}

int runFirst(quint16 port)
{
    std::unique_ptr<QTcpServer> server = SingleInstance::tryBind(port);
    if (!server)
        return 4;
    QWidget mainWindow;
    QtDesktopWindow window(&mainWindow);
    DesktopWindowController controller(window);
    controller.initialize(false);
    HideToTrayListener hideToTray(window);
    window.addListener(&hideToTray);
    SystemNotifier notifier({});
    ShellLaunchIntents intents;
    ForwardedCommandHandler handler(controller, intents, notifier);
    SingleInstance::listen(server.get(), [&handler](const QStringList& args) { handler.handle(args); });
    std::printf("listening\n");
    std::fflush(stdout);
    return QApplication::exec();
}

int runGreeter(quint16 port)
{
    QTcpServer server;
    if (!server.listen(QHostAddress(QHostAddress::LocalHost), port))
        return 4;
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto received = std::make_shared<qint64>(0);
            QObject::connect(
                socket, &QTcpSocket::readyRead, socket, [socket, received] { *received += socket->readAll().size(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
                *received += socket->readAll().size();
                std::printf("received %lld\n", static_cast<long long>(*received));
                std::fflush(stdout);
                socket->deleteLater();
            });
            socket->write(SingleInstance::greeting);
        }
    });
    std::printf("listening\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Waits for the greeting, then runs `afterGreeting` on the connected socket.
template <typename AfterGreeting> int runClient(quint16 port, AfterGreeting afterGreeting)
{
    QTcpSocket socket;
    QByteArray received;
    bool greeted = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        received += socket.readAll();
        if (!greeted && received.contains('\n')) {
            greeted = true;
            afterGreeting(socket);
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { QCoreApplication::exit(greeted ? 0 : 5); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            QCoreApplication::exit(greeted ? 0 : 5);
    });
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return QCoreApplication::exec();
}

void printRect(const char* name, const QRect& rect)
{
    std::printf("%s %d %d %d %d\n", name, rect.x(), rect.y(), rect.width(), rect.height());
}

int runWindow()
{
    QWidget mainWindow;
    QtDesktopWindow window(&mainWindow);
    DesktopWindowController controller(window);
    controller.initialize(false);
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        const QRect area = mainWindow.screen()->availableGeometry();
        const QRect frame = mainWindow.frameGeometry();
        const bool framed = !window.frameMargins().isNull();
        const bool centred = qAbs(frame.center().x() - area.center().x()) <= 1
            && qAbs(frame.center().y() - area.center().y()) <= 1;
        if (!(framed && area.contains(frame) && centred) && waited.elapsed() < 10000)
            return;
        printRect("area", area);
        printRect("frame", mainWindow.frameGeometry());
        printRect("client", mainWindow.geometry());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    poll.start(50);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTimer::singleShot(kSafetyTimeoutMs, [] { QCoreApplication::exit(2); });
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 1;
    const QString mode = args.at(0);
    const auto port = static_cast<quint16>(args.at(1).toUInt());

    if (mode == QLatin1String("launch") && args.size() >= 3) {
        // Started inside the event loop, so its exit code is not lost.
        std::optional<QCoro::Task<>> task;
        QTimer::singleShot(0, [&] { task.emplace(launch(args.mid(3), port, args.at(2).toInt())); });
        return QApplication::exec();
    }
    if (mode == QLatin1String("first"))
        return runFirst(port);
    if (mode == QLatin1String("greeter"))
        return runGreeter(port);
    if (mode == QLatin1String("window"))
        return runWindow();
    if (mode == QLatin1String("raw") && args.size() >= 3) {
        const QByteArray bytes = QByteArray::fromBase64(args.at(2).toLatin1());
        return runClient(port, [bytes](QTcpSocket& socket) {
            socket.write(bytes);
            socket.disconnectFromHost();
        });
    }
    if (mode == QLatin1String("flood")) {
        const QByteArray chunk(16 * 1024, 'x');
        return runClient(port, [chunk](QTcpSocket& socket) {
            auto topUp = [&socket, chunk] {
                while (socket.state() == QAbstractSocket::ConnectedState && socket.bytesToWrite() < 4 * chunk.size())
                    socket.write(chunk);
            };
            QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, topUp);
            topUp();
        });
    }
    return 1;
}
