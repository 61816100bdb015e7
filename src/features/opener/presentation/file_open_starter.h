#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class QWidget;

namespace korvane {

class FileOpener;

// Starts opening a file for a screen, with the screen's toasts as feedback; the opener
// is kept alive until the attempt ends, whatever happens to the screen.
void startFileOpen(std::shared_ptr<FileOpener> opener, QWidget* context, const DriveItem& item);
// The same, for a caller that goes on once the attempt has ended.
QCoro::Task<> openFileWithFeedback(std::shared_ptr<FileOpener> opener, QWidget* context, DriveItem item);
void startCachedFileOpen(
    std::shared_ptr<FileOpener> opener, QWidget* context, const QString& name, const QString& itemId);

} // namespace korvane
