#pragma once

#include "router/route_table.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane {

class RootScaffold;
struct KorvaneAppDependencies;

// The search page: the inline page of the signed-in frame (the sidebar's and the
// drawer's "Recherche", Ctrl+K anywhere in the frame) and the route "/search".
// The trash page: the inline page of the signed-in frame (the sidebar's and the drawer's
// "Corbeille") and the route "/trash". Left out without its holder's factory.
void addSearchAndTrashPages(
    QHash<QString, std::function<QWidget*(RootScaffold&)>>& pages, const KorvaneAppDependencies& dependencies);
void addSearchAndTrashRoutes(
    RouteTable& table, const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go);
// Ctrl+K (and its Command form) shows the search page of the frame, when it has one, on
// either layout.
void addSearchShortcut(RootScaffold& scaffold);

} // namespace korvane
