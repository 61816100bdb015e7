#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <functional>

class QWidget;

namespace korvane {

class ServiceLocator;

// Opens a search hit over a context and ends once done with it.
using SearchHitOpenTask = std::function<QCoro::Task<>(QWidget* context, DriveItem item)>;

// A file found by a search, by its kind: an office document in the online editor, a PDF
// in the reader, text in the text viewer, anything else with its local application.
// The task ends when the reader or the viewer is closed, once the editor or the
// application is started otherwise. None when none of them is registered.
SearchHitOpenTask searchHitOpenTask(ServiceLocator& locator);

} // namespace korvane
