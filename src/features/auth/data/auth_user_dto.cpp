/*
 * Reads the profile JSON into plain fields, then maps those onto the application's user. Reading
 * is where a malformed profile fails with an exception; the mapping works on fields already read
 * and decides the display name and the tier.
 */
#include "features/auth/data/auth_user_dto.h"

#include "features/auth/data/auth_dto_reader.h"
#include "services/auth/subscription_tier.h"

namespace korvane {

AuthUserDto AuthUserDto::fromJson(const QJsonObject& json)
{
    AuthUserDto dto;
    dto.id = auth_dto::requiredText(json, QStringLiteral("id"));
    dto.email = auth_dto::optionalText(json, QStringLiteral("email")).value_or(QString());
    dto.username = auth_dto::optionalText(json, QStringLiteral("username")).value_or(QString());
    dto.firstName = auth_dto::optionalText(json, QStringLiteral("firstName"));
    dto.lastName = auth_dto::optionalText(json, QStringLiteral("lastName"));
    dto.tenantId = auth_dto::optionalText(json, QStringLiteral("tenantId"));
    // Both flags are checked without being kept: the DTO has no field for them.
    auth_dto::checkOptionalBool(json, QStringLiteral("active"));
    auth_dto::checkOptionalBool(json, QStringLiteral("emailVerified"));
    dto.roles = auth_dto::textList(json, QStringLiteral("roles"));
    dto.permissions = auth_dto::textList(json, QStringLiteral("permissions"));
    return dto;
}

AuthUser AuthUserDto::toDomain() const
{
    QStringList nameParts;
    for (const std::optional<QString>& part : {firstName, lastName}) {
        if (part && !part->isEmpty())
            nameParts.append(*part);
    }
    AuthUser user;
    user.sub = id;
    user.email = email;
    user.activeOrgId = tenantId;
    user.roles = roles;
    // Trimming after the join makes names of blanks count as absent: a first name of " " alone
    // passes the test above, gives "" here, and the user name takes over.
    user.name = nameParts.join(QLatin1Char(' ')).trimmed();
    if (user.name.isEmpty())
        user.name = username;
    user.tenantTier = tier::fromPermissions(permissions);
    return user;
}

} // namespace korvane
