#pragma once

#include "features/sharing/domain/public_link.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

struct ItemPublicLinkLoading {
    bool operator==(const ItemPublicLinkLoading&) const = default;
};
// No link: the item has none. mutating while a change is in flight.
struct ItemPublicLinkLoaded {
    std::optional<PublicLink> link;
    bool mutating = false;

    bool operator==(const ItemPublicLinkLoaded&) const = default;
};
// A French text, already free of raw identifiers.
struct ItemPublicLinkError {
    QString message;

    bool operator==(const ItemPublicLinkError&) const = default;
};

using ItemPublicLinkState = std::variant<ItemPublicLinkLoading, ItemPublicLinkLoaded, ItemPublicLinkError>;

// What the owner asks a link to be. None leaves a value out.
struct PublicLinkSettings {
    bool allowComment = false;
    bool allowWatermark = false;
    bool disableDownload = false;
    std::optional<QDateTime> expiresAt;
    std::optional<qint64> maxDownloads;
    std::optional<QString> password;
    std::optional<QString> permission;
    bool removePassword = false;
    bool requireAuthentication = false;
};

} // namespace korvane
