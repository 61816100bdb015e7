#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace korvane {

// One member of a group as the screens show it; only `id` is set when the service could
// not tell who it is.
struct GroupMember {
    QString id;
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> avatarUrl;

    static GroupMember fromUserSummary(const QJsonObject& object);
    // Its display name, else its e-mail, else its short id.
    QString label() const;
    // Its e-mail, else its short id.
    QString identity() const;

    bool operator==(const GroupMember&) const = default;
};

} // namespace korvane
