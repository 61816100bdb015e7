#pragma once

#include "features/docs/application/desktop_editor_launcher.h"

#include <QSet>
#include <QString>
#include <chrono>
#include <memory>

namespace korvane {

// The editor's web-view window in a process of its own, started for each window. The
// browser engine, and the graphics context it wants shared before any window exists,
// then cost the application nothing until an editor is opened, and nothing once it is
// closed. The program is looked for only at the path given (beside the application),
// never on the search path; without it the launcher is not supported and the editor
// opens in the browser. The address goes to the process on its standard input; the
// process closes its window when that input ends, so no window outlives the
// application.
class ProcessEditorLauncher final : public DesktopEditorLauncher {
public:
    ProcessEditorLauncher(QString programPath, QSet<QString> allowedEditorDomains);

    bool isSupported() const override;
    std::unique_ptr<DesktopEditorHandle> open(
        std::function<void(EditorWindowEnd)> onEnded, const QString& title, const QUrl& url) override;

    // How long a window asked to close may take before its process is killed.
    std::chrono::milliseconds closeGrace = std::chrono::seconds(5);

private:
    QString m_programPath;
    QSet<QString> m_allowedEditorDomains;
};

} // namespace korvane
