/*
 * Maps the service's notification names to types, gives each type a French title and makes read
 * copies of notifications. Names outside the table become unknown, which shares its title with
 * generic.
 */
#include "features/collaboration/domain/app_notification.h"

#include <array>
#include <utility>

namespace korvane {

namespace {

// The array size must grow with the rows. The unknown type has no row, as it is the result when
// none matches.
constexpr std::array<std::pair<AppNotificationType, const char*>, 5> kNotificationWireNames { {
    { AppNotificationType::shareReceived, "SHARE_RECEIVED" },
    { AppNotificationType::shareRevoked, "SHARE_REVOKED" },
    { AppNotificationType::quotaWarning, "QUOTA_WARNING" },
    { AppNotificationType::mention, "MENTION" },
    { AppNotificationType::generic, "GENERIC" },
} };

} // namespace

AppNotificationType app_notification_type::fromWire(const QString& text)
{
    for (const auto& [type, wire] : kNotificationWireNames) {
        // The match is exact, case included: "MENTION" is found, "mention" gives unknown.
        if (text == QLatin1String(wire))
            return type;
    }
    return AppNotificationType::unknown;
}

QString app_notification_type::humanTitleFr(AppNotificationType type)
{
    // With no default label, compiler switch warnings can point out a type added later without a
    // title.
    switch (type) {
    case AppNotificationType::shareReceived:
        return QStringLiteral("Nouveau partage");
    case AppNotificationType::shareRevoked:
        return QStringLiteral("Partage revoque");
    case AppNotificationType::quotaWarning:
        return QStringLiteral("Alerte quota");
    case AppNotificationType::mention:
        return QStringLiteral("Mention");
    case AppNotificationType::generic:
    case AppNotificationType::unknown:
        break;
    }
    return QStringLiteral("Notification");
}

AppNotification AppNotification::markedRead(const QDateTime& at) const
{
    AppNotification copy = *this;
    // The first reading time wins: a notification read at 10:00 and marked again at 11:00 keeps
    // 10:00.
    if (!copy.readAt)
        copy.readAt = at;
    return copy;
}

} // namespace korvane
