#pragma once

#include "router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class RootScaffold;
struct KorvaneAppDependencies;

// The groups page and the administration console: inline pages of the signed-in frame
// (the sidebar's "Groupes", the drawer's "Console admin") and the routes "/admin/groups"
// and "/admin". Left out without the groups repository.
void addAdminPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies);
void addAdminRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go);

} // namespace korvane
