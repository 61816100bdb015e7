/*
 * Puts off loading a shared library until a caller first asks about the editor window, then
 * forwards to the launcher that the library's factory function creates. isSupported() and open()
 * both go through loaded(), which makes one attempt and keeps its outcome, a launcher or null, in
 * mutable members.
 */
#include "features/docs/application/module_editor_launcher.h"

#include "features/docs/application/docs_webview_module_entry.h"

#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStringList>

namespace korvane {

namespace {
Q_LOGGING_CATEGORY(lcDocsWebviewModule, "korvane.docs.webview")
}

ModuleEditorLauncher::ModuleEditorLauncher(QString modulePath, QSet<QString> allowedEditorDomains)
    : m_modulePath(std::move(modulePath))
    , m_allowedEditorDomains(std::move(allowedEditorDomains))
{
}

// The module stays loaded for the rest of the run: its windows may outlive this object.
ModuleEditorLauncher::~ModuleEditorLauncher() = default;

DesktopEditorLauncher* ModuleEditorLauncher::loaded() const
{
    if (m_tried)
        return m_launcher.get();
    // Set before the attempt, so a failure is remembered too: a module put in place later is not
    // noticed by this object.
    m_tried = true;
    if (m_modulePath.isEmpty() || !QFileInfo(m_modulePath).isAbsolute() || !QFileInfo::exists(m_modulePath))
        return nullptr;
    // Destroying a QLibrary does not unload it, so the launcher's code stays mapped after this
    // local goes out of scope.
    QLibrary library(m_modulePath);
    if (!library.load()) {
        qCWarning(lcDocsWebviewModule) << "web view module not loaded:" << library.errorString();
        return nullptr;
    }
    const auto create = reinterpret_cast<CreateDocsEditorLauncher>(library.resolve(kCreateDocsEditorLauncherSymbol));
    if (!create) {
        qCWarning(lcDocsWebviewModule) << "web view module has no launcher";
        return nullptr;
    }
    // A null from the factory leaves m_launcher empty, which callers see as unsupported.
    m_launcher.reset(create(QStringList(m_allowedEditorDomains.begin(), m_allowedEditorDomains.end())));
    return m_launcher.get();
}

bool ModuleEditorLauncher::isSupported() const
{
    const DesktopEditorLauncher* launcher = loaded();
    return launcher && launcher->isSupported();
}

std::unique_ptr<DesktopEditorHandle> ModuleEditorLauncher::open(
    std::function<void()> onClosed, const QString& title, const QUrl& url)
{
    DesktopEditorLauncher* launcher = loaded();
    if (!launcher)
        return nullptr;
    return launcher->open(std::move(onClosed), title, url);
}

} // namespace korvane
