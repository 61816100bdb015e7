#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <functional>

class QWidget;

namespace korvane {

class ServiceLocator;

// The share dialog of an item over a context, with the locator's share services; none
// when they are not registered.
std::function<QCoro::Task<bool>(QWidget* context, DriveItem item)> shareDialogAction(ServiceLocator& locator);
// The details panel's "Partages" tab; none when the share services are not registered.
std::function<QWidget*(const DriveItem& item, QWidget* parent)> sharesTabFactory(ServiceLocator& locator);

} // namespace korvane
