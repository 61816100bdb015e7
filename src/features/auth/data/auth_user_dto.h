#pragma once

#include "services/auth/auth_user.h"

#include <QJsonObject>

namespace korvane {

// The profile as the service returns it.
struct AuthUserDto {
    QString id;
    QString email;
    QString username;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> tenantId;
    QStringList roles;
    QStringList permissions;

    // Throws json::JsonFormatError when the object is malformed.
    static AuthUserDto fromJson(const QJsonObject& json);
    // The user: the name from first and last names, else the user name; the tier from
    // the "tier:<name>" permissions.
    AuthUser toDomain() const;

    bool operator==(const AuthUserDto&) const = default;
};

} // namespace korvane
