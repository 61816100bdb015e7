#pragma once

#include "features/admin/presentation/admin_home_page.h"

#include <QWidget>
#include <functional>

namespace korvane {

struct KorvaneAppDependencies;

// The groups page ("/admin/groups", the sidebar's "Groupes", the console's "Groupes");
// none without the groups repository.
std::function<QWidget*(std::function<void()> onBack)> groupsPageFactory(const KorvaneAppDependencies& dependencies);
// The administration console with the sections built so far ("/admin", the drawer's
// "Console admin", the settings page's "Administration tenant"). `onBack` absent: the
// console is the first page and has no back button.
AdminPageFactory adminConsoleFactory(const KorvaneAppDependencies& dependencies);

} // namespace korvane
