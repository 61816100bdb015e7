/*
 * Carries a signal from its handler to the Qt main loop as one byte through a socket pair. The
 * handler writes the signal's number, the socket notifier wakes the loop, and readPending emits
 * requested for each byte. The descriptors and saved handlers are globals, since a signal handler
 * receives no object.
 */
#include "desktop/termination_signals.h"

#include "core/common/common_log.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvane {

namespace {

constexpr std::array kSignals { SIGTERM, SIGHUP, SIGINT };

// Written by the handler, read by the main loop: a handler may do nothing but write.
int g_writeEnd = -1;
int g_readEnd = -1;
std::array<struct sigaction, kSignals.size()> g_previous {};
bool g_installed = false;

extern "C" void onTerminationSignal(int signalNumber)
{
    // The write may change errno, which the interrupted code might be about to read.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_installed) {
        qCWarning(lcApp) << "signaux de fin deja suivis ailleurs";
        return;
    }
    int ends[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qCWarning(lcApp) << "signaux de fin non suivis:" << ::strerror(errno);
        return;
    }
    // Both ends are stored before a handler is installed, as a signal can arrive right after
    // sigaction.
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_installed = true;
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Handlers go back before the ends close, so that ours cannot write to a closed descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_readEnd);
    ::close(g_writeEnd);
    g_readEnd = g_writeEnd = -1;
    g_installed = false;
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    // Reads until the non-blocking socket is empty, as several signals may share one wake-up;
    // SIGTERM arrives as 15.
    while (::read(g_readEnd, &byte, 1) == 1) {
        qCInfo(lcApp) << "fin demandee par le signal" << int(byte);
        Q_EMIT requested(int(byte));
    }
}

} // namespace korvane

#include "moc_termination_signals.cpp"
