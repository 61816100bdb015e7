#pragma once

#include "features/docs/presentation/docs_editor_services.h"
#include "features/files/application/item_permission_state.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace korvane {

class DocsEditorPage;

// Opens the editor page at edit when the right allows it (canOpenDocsInEdit), else at view.
DocsEditorPage* openDocsEditorAtAllowedLevel(
    QWidget* context, const DocsEditorServices& services, const DriveItem& item, const ItemPermissionState& permission);

// Resolves the user's right on the item first; a lookup that fails opens at view, never
// with an error about the level. Nothing opens once the context is gone.
QCoro::Task<> openDocsEditorResolvingLevel(QPointer<QWidget> context, DocsEditorServices services, DriveItem item);

} // namespace korvane
