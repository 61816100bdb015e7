/*
 * Lists the states a recipient search can be in, as one variant whose alternatives compare by
 * value; only the loaded state carries data.
 */
#pragma once

#include "features/sharing/domain/recipient.h"

#include <QList>
#include <variant>

namespace korvane {

struct RecipientSearchInitial {
    bool operator==(const RecipientSearchInitial&) const = default;
};
struct RecipientSearchLoading {
    bool operator==(const RecipientSearchLoading&) const = default;
};
// RecipientSearchCubit publishes this with at least one recipient, since it turns an empty list
// into RecipientSearchEmpty.
struct RecipientSearchLoaded {
    QList<Recipient> recipients;
    bool operator==(const RecipientSearchLoaded&) const = default;
};
struct RecipientSearchEmpty {
    bool operator==(const RecipientSearchEmpty&) const = default;
};
struct RecipientSearchError {
    bool operator==(const RecipientSearchError&) const = default;
};

using RecipientSearchState = std::variant<RecipientSearchInitial, RecipientSearchLoading, RecipientSearchLoaded,
    RecipientSearchEmpty, RecipientSearchError>;

} // namespace korvane
