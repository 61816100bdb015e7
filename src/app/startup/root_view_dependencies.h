#pragma once

#include "app/root/korvane_app_dependencies.h"

namespace korvane {

class ServiceLocator;

// The root view's dependencies, taken from the services start-up registered.
KorvaneAppDependencies rootViewDependencies(ServiceLocator& locator);

} // namespace korvane
