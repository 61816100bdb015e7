#pragma once

#include "router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class RootScaffold;
struct KorvaneAppDependencies;

// The storage page and the organization page: inline pages of the signed-in frame (the
// drawer's "Espace utilisé", the sidebar's "Organisation") and the routes "/storage"
// and "/admin/organization"; the public route "/invitations/:token". Left out when the
// locator has no holders or repository for them.
void addStoragePages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies);
void addStorageRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go);
// The organization page as "/admin/organization" shows it; none without a repository.
std::function<QWidget*(std::function<void()> onBack)> organizationPageFactory(const KorvaneAppDependencies& dependencies);
// The context rail's gauge, asking for a fresh figure each time it is shown.
std::function<QWidget*(QWidget*)> storageGaugeFactory(const KorvaneAppDependencies& dependencies);

} // namespace korvane
