// The loopback service of the restart tests as a program of its own, for the scripts
// that start the application outside CTest (the signed-in start of CI, the walks through
// the window). Writes "service <base URL>" once it listens, then "request <method> <path>"
// for each request and "stored <name>" for each file the application uploads, and runs
// until it is terminated.
#include "restart/loopback_drive.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = { -1, -1 };

void onTermination(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier termination(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&termination, &QSocketNotifier::activated, &app, [] { QCoreApplication::exit(0); });
    std::signal(SIGTERM, onTermination);
    std::signal(SIGINT, onTermination);

    korvane::test::LoopbackDrive drive;
    if (!drive.start()) {
        std::fputs("the loopback service could not listen\n", stderr);
        return 1;
    }
    drive.uploads.setStoredHook([&drive](const korvane::test::FakeUploadServer::File& file) {
        drive.store(file);
        say("stored " + file.name.toUtf8());
    });
    QObject::connect(&drive.service, &korvane::test::FakeService::requestReceived, &app,
        [](const korvane::test::RecordedRequest& request) { say("request " + request.method + ' ' + request.rawPath); });
    say("service " + drive.service.baseUrl().toString().toUtf8());
    return QCoreApplication::exec();
}
