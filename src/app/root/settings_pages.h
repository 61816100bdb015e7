#pragma once

#include "router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class RootScaffold;
struct KorvaneAppDependencies;

// The settings and the help centre: inline pages of the signed-in frame (the sidebar's
// "settings" and "help") and the routes "/settings", "/settings/about",
// "/settings/notifications" and "/help". Left out without the settings' holders, and
// then "/settings" shows the account security page alone.
void addSettingsPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies,
    const std::function<void(const QString&)>& go);
void addSettingsRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go);

} // namespace korvane
