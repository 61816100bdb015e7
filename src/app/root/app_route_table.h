#pragma once

#include "router/route_table.h"

#include <functional>

namespace korvane {

struct KorvaneAppDependencies;

// The application's pages by path. The route of a page that a later part of the
// application builds is added here when that page exists (the public share pages,
// activity, notifications, help, storage, search, trash, favorites, administration,
// invitations, and the four branches of the root layout). "/settings" shows
// the account security page until the settings page that hosts it exists.
// `go` navigates the application's router.
RouteTable appRouteTable(const KorvaneAppDependencies& dependencies, std::function<void(const QString&)> go);

} // namespace korvane
