/*
 * Picks one opening action for a file from its name, MIME type and size, and falls back to the
 * openLocally argument when the matching hook is empty or the kind is the local application.
 * fileOpenerByKind wraps that choice in a single callable that owns its hooks.
 */
#include "features/collaboration/presentation/open_by_kind.h"

#include "features/collaboration/application/file_open_kind.h"

namespace korvane {

namespace {

const FileOpenAction& hookForKind(const FileOpenHooks& hooks, FileOpenKind kind)
{
    // Static because a reference is returned: the empty action has to outlive the call, as the
    // caller's hooks do.
    static const FileOpenAction none;
    switch (kind) {
    case FileOpenKind::docsEditor:
        return hooks.openDocsEditor;
    case FileOpenKind::pdfReader:
        return hooks.openPdfReader;
    case FileOpenKind::textViewer:
        return hooks.openTextViewer;
    case FileOpenKind::preview:
        return hooks.openPreview;
    case FileOpenKind::localApplication:
        break;
    }
    return none;
}

} // namespace

void openFileByKind(
    QWidget* context, const DriveItem& item, const FileOpenHooks& hooks, const FileOpenAction& openLocally)
{
    if (item.isFolder())
        return;
    const FileOpenAction& hook = hookForKind(hooks, fileOpenKindOf(item.name, item.mimeType, item.size));
    if (hook)
        hook(context, item);
    else if (openLocally)
        openLocally(context, item);
}

FileOpenAction fileOpenerByKind(FileOpenHooks hooks, FileOpenAction openLocally)
{
    // An empty result lets callers test the action itself, as showRecentItemMenu does before it
    // offers "Ouvrir".
    if (!openLocally && !hooks.openPreview && !hooks.openPdfReader && !hooks.openTextViewer && !hooks.openDocsEditor)
        return {};
    return [hooks = std::move(hooks), openLocally = std::move(openLocally)](QWidget* context, const DriveItem& item) {
        openFileByKind(context, item, hooks, openLocally);
    };
}

} // namespace korvane
