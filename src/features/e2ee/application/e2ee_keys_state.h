/*
 * The four states of the encryption keys page, held as one variant so that a list, a load under
 * way and an error exclude one another. All of them compare by value.
 */
#pragma once

#include "features/e2ee/domain/user_public_key.h"
#include "shared_models/failure.h"

#include <QList>
#include <variant>

namespace korvane {

struct E2eeKeysInitial {
    bool operator==(const E2eeKeysInitial&) const = default;
};
struct E2eeKeysLoading {
    bool operator==(const E2eeKeysLoading&) const = default;
};
// In the service's order; busy while a generation or revocation runs.
struct E2eeKeysLoaded {
    QList<UserPublicKey> keys;
    bool busy = false;

    // Gives a copy with the same keys and the new flag; this state itself is left unchanged.
    E2eeKeysLoaded withBusy(bool value) const { return E2eeKeysLoaded { keys, value }; }
    bool operator==(const E2eeKeysLoaded&) const = default;
};
struct E2eeKeysError {
    Failure failure;
    bool operator==(const E2eeKeysError& other) const { return failure == other.failure; }
};

using E2eeKeysState = std::variant<E2eeKeysInitial, E2eeKeysLoading, E2eeKeysLoaded, E2eeKeysError>;

} // namespace korvane
