#pragma once

#include "services/network/http_error.h"

#include <optional>

namespace korvane {

// True when an underlying error is a failure of the transport (socket, HTTP framing,
// TLS, certificate, or the client's own connection error), recognised by its type name
// or by a text form that begins with one of those names followed by a colon.
bool isTransportError(const TransportCause& cause);
// False for an absent cause.
bool isTransportError(const std::optional<TransportCause>& cause);

} // namespace korvane
