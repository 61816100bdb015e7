#pragma once

#include "router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class RootScaffold;
struct KorvaneAppDependencies;

// The trash page: the inline page of the signed-in frame (the sidebar's and the drawer's
// "Corbeille") and the route "/trash". Left out without its holder's factory.
void addSearchAndTrashPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies);
void addSearchAndTrashRoutes(RouteTable& table, const KorvaneAppDependencies& dependencies);

} // namespace korvane
