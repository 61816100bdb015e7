#pragma once

#include <QString>
#include <optional>

namespace korvane {

// An avatar address is fetched by whoever shows the profile, so only an HTTPS address
// with a host is accepted; an empty text clears the avatar.
class AvatarUrlRule {
public:
    AvatarUrlRule() = delete;

    // The message for a text that is no acceptable address, none when it is acceptable.
    static std::optional<QString> check(const QString& trimmedText);
};

} // namespace korvane
