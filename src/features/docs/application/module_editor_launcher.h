#pragma once

#include "features/docs/application/desktop_editor_launcher.h"

#include <QSet>
#include <QString>
#include <memory>

namespace korvane {

// The editor's web-view window, loaded from its module the first time it is asked for.
// The module is looked for only at the path given (beside the application), never on the
// library search path. Without the module, or when it fails to load, the launcher is not
// supported and the editor opens in the browser.
class ModuleEditorLauncher final : public DesktopEditorLauncher {
public:
    ModuleEditorLauncher(QString modulePath, QSet<QString> allowedEditorDomains);
    ~ModuleEditorLauncher() override;

    bool isSupported() const override;
    std::unique_ptr<DesktopEditorHandle> open(
        std::function<void()> onClosed, const QString& title, const QUrl& url) override;

private:
    DesktopEditorLauncher* loaded() const;

    QString m_modulePath;
    QSet<QString> m_allowedEditorDomains;
    mutable bool m_tried = false;
    mutable std::unique_ptr<DesktopEditorLauncher> m_launcher;
};

} // namespace korvane
