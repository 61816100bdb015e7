#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace korvane {

// The signed-in user's editable profile. A text property is never empty: a value that is
// blank after trimming is absent.
struct UserProfileInfo {
    std::optional<QString> userId;
    std::optional<QString> avatarUrl;
    std::optional<QString> locale;
    std::optional<QString> timezone;
    std::optional<QString> phone;
    std::optional<QString> bio;
    // Empty when the service sends none.
    QMap<QString, bool> notificationPrefs;

    bool operator==(const UserProfileInfo&) const = default;
};

} // namespace korvane
