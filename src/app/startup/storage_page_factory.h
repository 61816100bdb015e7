#pragma once

#include <QWidget>
#include <functional>

namespace korvane {

struct KorvaneAppDependencies;

// Builds the storage page over the application's holders, for whatever pushes it (the
// root layout, the "/storage" route, the settings page); none without the holders. The
// back arrow shows when `onBack` is set.
using StoragePageFactory = std::function<QWidget*(std::function<void()> onBack)>;
StoragePageFactory storagePageFactory(const KorvaneAppDependencies& dependencies);

} // namespace korvane
