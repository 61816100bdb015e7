#pragma once

#include <QList>
#include <QWidget>
#include <functional>

namespace korvane {

class ServiceLocator;

// The sync banners over the sync status, for the file browser page: the mirror's own
// questions first (a lost sync folder, deletions held), then offline, unmaterializable
// and push-blocked. None without the sync status holder.
std::function<QList<QWidget*>(QWidget*)> syncBannersFactory(ServiceLocator& locator);

} // namespace korvane
