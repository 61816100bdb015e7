#pragma once

#include <QString>

namespace korvane {

// The application's paths, and which of them are open without a session.
class AppRoutes {
public:
    static constexpr QLatin1String splash { "/splash" };
    static constexpr QLatin1String login { "/login" };
    static constexpr QLatin1String personalDrive { "/personal-drive" };
    static constexpr QLatin1String publicShare { "/share/:token" };
    static constexpr QLatin1String publicLink { "/p/:token" };
    static constexpr QLatin1String publicLinkLanding { "/p" };
    static constexpr QLatin1String activity { "/activity" };
    static constexpr QLatin1String notifications { "/notifications" };
    static constexpr QLatin1String settings { "/settings" };
    static constexpr QLatin1String settingsNotifications { "/settings/notifications" };
    static constexpr QLatin1String settingsAbout { "/settings/about" };
    static constexpr QLatin1String help { "/help" };
    static constexpr QLatin1String storage { "/storage" };
    static constexpr QLatin1String search { "/search" };
    static constexpr QLatin1String trash { "/trash" };
    static constexpr QLatin1String favorites { "/favorites" };
    static constexpr QLatin1String admin { "/admin" };
    static constexpr QLatin1String adminGroups { "/admin/groups" };
    static constexpr QLatin1String adminOrganization { "/admin/organization" };
    static constexpr QLatin1String invitation { "/invitations/:token" };
    static constexpr QLatin1String conflicts { "/conflicts" };
    // The four branches of the root layout, in their order.
    static constexpr QLatin1String recent { "/recent" };
    static constexpr QLatin1String pinned { "/pinned" };
    static constexpr QLatin1String sharedWithMe { "/shared-with-me" };
    static constexpr QLatin1String files { "/" };
    // The keys the root layout's entries name those branches by (ShellBranch::key).
    static constexpr QLatin1String pinnedKey { "offline" };
    static constexpr QLatin1String filesKey { "home" };

    // The invitation page's location for a token, the token encoded as one segment.
    static QString invitationLocation(const QString& token);

    // Paths that open without a session and are never redirected: "/p" and "/share"
    // and anything below them, and anything below "/invitations".
    static bool isPublicRoute(const QString& path);
};

} // namespace korvane
