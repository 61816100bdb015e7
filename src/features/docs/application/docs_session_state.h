/*
 * Models a session request as a variant of comparable structs: two states are equal only when they
 * hold the same alternative with equal contents.
 */
#pragma once

#include "features/docs/domain/docs_session.h"
#include "shared_models/failure.h"

#include <variant>

namespace korvane {

struct DocsSessionInitial {
    bool operator==(const DocsSessionInitial&) const = default;
};
struct DocsSessionLoading {
    bool operator==(const DocsSessionLoading&) const = default;
};
struct DocsSessionReady {
    // Includes the access token, so copying this state copies the token too.
    DocsSession session;
    bool operator==(const DocsSessionReady&) const = default;
};
struct DocsSessionError {
    Failure failure;
    bool operator==(const DocsSessionError& other) const { return failure == other.failure; }
};

using DocsSessionState = std::variant<DocsSessionInitial, DocsSessionLoading, DocsSessionReady, DocsSessionError>;

} // namespace korvane
