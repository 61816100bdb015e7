#pragma once

#include "router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class RootScaffold;
struct KorvaneAppDependencies;

// The notifications and activity pages: inline pages of the signed-in frame (the
// drawer's "Notifications", the rail's "Activité") and the routes "/notifications" and
// "/activity". Left out when the locator has no holders for them.
void addCollaborationPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies);
void addCollaborationRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go);

} // namespace korvane
