#pragma once

#include "shared_models/drive_item.h"

#include <functional>

class QWidget;

namespace korvane {

// Opens one file, over the context widget.
using FileOpenAction = std::function<void(QWidget* context, const DriveItem& item)>;

// The in-application viewers a file may open in. Each one left empty sends its files to
// the local application instead.
struct FileOpenHooks {
    FileOpenAction openPreview;
    FileOpenAction openPdfReader;
    FileOpenAction openTextViewer;
    // At the level the user's permission on the item allows.
    FileOpenAction openDocsEditor;
    // The local application, for what no viewer takes; without it, the file browser's
    // own open action.
    FileOpenAction openLocally;
};

// Opens the file by its kind (fileOpenKindOf) through the matching hook, else through
// openLocally (downloaded, then opened with its application). Nothing happens when
// neither is given.
void openFileByKind(
    QWidget* context, const DriveItem& item, const FileOpenHooks& hooks, const FileOpenAction& openLocally);

// The same as one action, for the lists that take a single "open" action.
FileOpenAction fileOpenerByKind(FileOpenHooks hooks, FileOpenAction openLocally);

} // namespace korvane
