#include "app/config/app_config.h"
#include "app/locator/registrations.h"
#include "core/locator/service_locator.h"
#include "core/network/http_client.h"
#include "features/docs/application/desktop_editor_launcher.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/docs/domain/docs_session.h"

#ifdef KORVANE_HAS_DOCS_WEBVIEW
#include "features/docs/webview/web_engine_editor_launcher.h"
#endif

namespace korvane::locator {

void registerDocsEditor(ServiceLocator& locator)
{
    const QSet<QString> domains = allowedDocsEditorDomains(AppConfig().values().docsEditorHosts);
    locator.registerLazySingleton<DocsRemoteDatasource>(
        [domains](ServiceLocator& l) { return std::make_shared<DocsRemoteDatasource>(l.get<HttpClient>(), domains); });
    locator.registerLazySingleton<DesktopEditorLauncher>([domains](ServiceLocator&) -> std::shared_ptr<DesktopEditorLauncher> {
#ifdef KORVANE_HAS_DOCS_WEBVIEW
        return std::make_shared<WebEngineEditorLauncher>(domains);
#else
        Q_UNUSED(domains);
        return std::make_shared<BrowserOnlyEditorLauncher>();
#endif
    });
}

} // namespace korvane::locator
