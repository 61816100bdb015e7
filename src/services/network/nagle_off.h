#pragma once

#include <QtGlobal>

namespace korvane::detail {

// Qt's network manager leaves Nagle's algorithm on for its connections and gives no way
// to turn it off, while it writes a request's head and its body apart: the body's last
// segment then waits for the server's acknowledgement of the head, which servers delay
// (40 ms and more) when they have nothing to send yet. Every request with a body pays
// it, a folder of small files once per file. Turns the algorithm off on this process's
// TCP connections to that port that still have it on; called once a connection is
// encrypted, before the manager writes a request on it. Returns how many it changed.
// Only on Linux, where the process's sockets can be listed; elsewhere it does nothing.
int turnNagleOffForConnectionsTo(quint16 port);

} // namespace korvane::detail
