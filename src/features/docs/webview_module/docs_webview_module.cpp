#include "features/docs/application/docs_webview_module_entry.h"
#include "features/docs/webview/web_engine_editor_launcher.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The web view drags in the whole browser engine; keeping it in a module the application
// loads only when an editor window is asked for keeps that cost off every start-up.
extern "C" Q_DECL_EXPORT korvane::DesktopEditorLauncher* korvane_create_docs_editor_launcher(
    const QStringList& allowedEditorDomains)
{
    return new korvane::WebEngineEditorLauncher(QSet<QString>(allowedEditorDomains.begin(), allowedEditorDomains.end()));
}
