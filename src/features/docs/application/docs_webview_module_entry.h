#pragma once

#include "features/docs/application/desktop_editor_launcher.h"

#include <QStringList>

namespace korvane {

// The one symbol the editor's web-view module exports: a launcher the caller owns.
using CreateDocsEditorLauncher = DesktopEditorLauncher* (*)(const QStringList& allowedEditorDomains);
inline constexpr const char* kCreateDocsEditorLauncherSymbol = "korvane_create_docs_editor_launcher";

} // namespace korvane
