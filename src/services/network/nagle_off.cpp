/*
 * Finds the process's own sockets by listing /proc/self/fd, since the connections are not handed
 * over by their owner. Each numeric entry is checked for a TCP peer on the wanted port, then gets
 * TCP_NODELAY if it lacks it. Descriptors that fail a step are passed over, so one failure does
 * not stop the scan.
 */
#include "services/network/nagle_off.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#endif

namespace korvane::detail {

#ifdef Q_OS_LINUX
namespace {

// The peer's port of a connected TCP socket, 0 for anything else. The descriptor may be
// closed, or reused for something else, by another thread meanwhile: every step checks.
quint16 tcpPeerPort(int fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
        return 0;
    int type = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return 0;
    sockaddr_storage peer { };
    length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return 0;
    // Ports are stored in network byte order, hence ntohs before the comparison with the caller's
    // host-order value.
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return 0;
}

} // namespace

int turnNagleOffForConnectionsTo(quint16 port)
{
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return 0;
    const int listing = ::dirfd(descriptors);
    int changed = 0;
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor that opendir itself holds
        // for this listing.
        if (end == entry->d_name || *end != '\0' || fd == listing || tcpPeerPort(int(fd)) != port)
            continue;
        int on = 0;
        socklen_t length = sizeof on;
        // A socket that already has the option is not counted, so repeated calls report only new
        // changes.
        if (::getsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, &length) != 0 || on)
            continue;
        on = 1;
        if (::setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0)
            ++changed;
    }
    ::closedir(descriptors);
    return changed;
}
#else
int turnNagleOffForConnectionsTo(quint16)
{
    return 0;
}
#endif

} // namespace korvane::detail
