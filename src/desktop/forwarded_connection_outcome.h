#pragma once

namespace korvane {

// How one accepted single-instance connection ended.
enum class ForwardedConnectionOutcome {
    dispatched, // a well-framed command line reached the handler
    ignored, // the request was not framed right; nothing happened
    refusedPeer, // the peer belongs to another user; dropped before the greeting
    tooLarge, // the peer sent more than the cap; cut
    timedOut, // the request did not end within the read deadline; cut
    failed, // a network error; nothing dispatched
};

} // namespace korvane
