#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korvane {

// The signed-in user as every feature sees it. Built from the service's profile or,
// when that cannot be read, from the unverified claims of the access token: the
// derived rights below decide what the client shows, never what the service allows.
struct AuthUser {
    QString sub;
    QString name;
    QString email;
    std::optional<QString> activeOrgId;
    QStringList roles;
    QString tenantTier = QStringLiteral("LIBRE");

    bool isSuperAdmin() const { return roles.contains(QStringLiteral("SUPER_ADMIN")); }
    bool isTenantAdmin() const { return roles.contains(QStringLiteral("TENANT_ADMIN")) || isSuperAdmin(); }
    bool hasBusinessTier() const;

    AuthUser withTenantTier(QString tier) const
    {
        AuthUser copy = *this;
        copy.tenantTier = std::move(tier);
        return copy;
    }

    bool operator==(const AuthUser&) const = default;
};

} // namespace korvane
