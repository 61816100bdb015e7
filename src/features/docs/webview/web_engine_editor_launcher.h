#pragma once

#include "features/docs/application/desktop_editor_launcher.h"

#include <QSet>
#include <QString>

namespace korvane {

// The editor in a window of its own, on Qt WebEngine. The window keeps to the launch page
// on the loopback interface and the allowed editor domains; any other link goes to the
// user's browser. Its profile keeps nothing on disk, so no token or cookie outlives it.
class WebEngineEditorLauncher final : public DesktopEditorLauncher {
public:
    explicit WebEngineEditorLauncher(QSet<QString> allowedEditorDomains);

    bool isSupported() const override { return true; }
    std::unique_ptr<DesktopEditorHandle> open(
        std::function<void(EditorWindowEnd)> onEnded, const QString& title, const QUrl& url) override;

    // Whether the editor window may show this address itself: the launch page it was
    // opened on (same scheme, host and port), an HTTPS page of an allowed domain, or an
    // empty frame.
    static bool keepsInWindow(const QUrl& target, const QUrl& launchUrl, const QSet<QString>& allowedEditorDomains);

private:
    QSet<QString> m_allowedEditorDomains;
};

} // namespace korvane
