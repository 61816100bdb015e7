#pragma once

#include "router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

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
// The shell's branches "/recent" ("Fichiers récents", key "recent") and
// "/shared-with-me" ("Partages", key "shared"); none without their holders or the file
// browser's actions.
std::optional<ShellBranch> recentFilesBranch(const KorvaneAppDependencies& dependencies);
std::optional<ShellBranch> sharesBranch(const KorvaneAppDependencies& dependencies);

} // namespace korvane
