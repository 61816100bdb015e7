#pragma once

#include "features/files/presentation/item_collaboration_tabs.h"

namespace korvane {

class ServiceLocator;

// The details panel's comments, tags and versions tabs and the lock section of a file,
// each with a state holder of its own; empty factories when the services are missing.
ItemCollaborationTabs collaborationTabsFactory(ServiceLocator& locator);

} // namespace korvane
