#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The public link of an item: its token and the address the service gave, if any.
struct PublicLink {
    QString token;
    std::optional<QString> url;

    bool operator==(const PublicLink&) const = default;
};

} // namespace korvane
