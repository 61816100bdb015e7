/*
 * Registers the editor's session data source and the launcher that opens it, both bound to one set
 * of allowed domains. The build decides which launcher is used.
 */
#include "app/config/app_config.h"
#include "app/locator/registrations.h"
#include "core/locator/service_locator.h"
#include "features/docs/application/desktop_editor_launcher.h"
#include "features/docs/application/process_editor_launcher.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/docs/domain/docs_session.h"
#include "services/network/http_client.h"

#include <QCoreApplication>
#include <QDir>

namespace korvane::locator {

void registerDocsEditor(ServiceLocator& locator)
{
    // Worked out once, at registration, and copied into both builders, so the data source and the
    // launcher cannot disagree on the domains.
    const QSet<QString> domains = allowedDocsEditorDomains(AppConfig().values().docsEditorHosts);
    locator.registerLazySingleton<DocsRemoteDatasource>(
        [domains](ServiceLocator& l) { return std::make_shared<DocsRemoteDatasource>(l.get<HttpClient>(), domains); });
    locator.registerLazySingleton<DesktopEditorLauncher>([domains](ServiceLocator&) -> std::shared_ptr<DesktopEditorLauncher> {
#ifdef KORVANE_DOCS_EDITOR_PROGRAM
        // The path starts from the executable's folder, so the working directory has no effect on
        // which program is found.
        return std::make_shared<ProcessEditorLauncher>(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KORVANE_DOCS_EDITOR_PROGRAM)), domains);
#else
        Q_UNUSED(domains);
        return std::make_shared<BrowserOnlyEditorLauncher>();
#endif
    });
}

} // namespace korvane::locator
