#pragma once

#include "features/sharing/presentation/share_hub_dialog.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <functional>

class QWidget;

namespace korvane {

class ServiceLocator;

// The share dialog of an item over a context, opened at the focus, with the locator's
// share and link services; none when they are not registered.
std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> shareDialogAction(
    ServiceLocator& locator, ShareHubFocus focus = ShareHubFocus::recipients);
// The details panel's "Partages" tab; none when the share services are not registered.
std::function<QWidget*(const DriveItem& item, QWidget* parent)> sharesTabFactory(ServiceLocator& locator);
// "Transférer la propriété" of an item; none when the share services are not registered.
std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> transferOwnershipAction(ServiceLocator& locator);

} // namespace korvane
