#pragma once

#include "design_system/desktop/desktop_status_bar.h"
#include "features/files/application/files_status_bar_model.h"

#include <QWidget>

namespace korvane::preview {

// The browser's status bar built once from fixed inputs, without the live sources the
// application's bar follows.
DesktopStatusBar* statusBar(const FilesStatusBarInputs& inputs, QWidget* parent);

} // namespace korvane::preview
