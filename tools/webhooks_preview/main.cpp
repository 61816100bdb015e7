// Shows the webhooks administration page over the loopback fake service. `--scene`:
//   list: subscriptions with their health lines and an automatic-disable badge;
//   form: the new subscription dialog with the event catalogue; form-free: the edit
//   dialog when the service has no catalogue (free entry);
//   secret: a renewed signing secret; deliveries: the delivery log of a subscription.
// `--theme dark`, `--width`, `--locale en`.
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_dialog.h"
#include "features/admin/application/webhooks_cubit.h"
#include "features/admin/data/webhooks_admin_datasource.h"
#include "features/admin/presentation/admin_webhooks_page.h"
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_webhooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using korvane::test::FakeResponse;

// Fills the fake service with three subscriptions and a delivery log for the first. Without the
// catalogue setCatalog is never called, which is what the form-free scene relies on.
void seedWebhooksPreview(korvane::test::FakeWebhooks& hooks, bool withCatalog)
{
    // The returned id is kept because the deliveries below are attached to it. Its last success
    // bears the same time as the SUCCESS delivery, so change both together.
    const QString crm = hooks.addHook(QStringLiteral("Synchronisation CRM"), QStringLiteral("https://crm.acme.example/hooks/korvane"),
        { "v1.file.uploaded", "v1.share.granted", "v1.file.deleted" }, true,
        { { "lastSuccessAt", "2026-03-04T14:12:09.532Z" } });
    // Still enabled after one failure. If the name were treated as rich text, its bracketed part
    // would be read as a tag.
    hooks.addHook(QStringLiteral("Archivage <légal>"), QStringLiteral("https://archive.acme.example/in"),
        { "v1.file.uploaded" }, true,
        { { "lastSuccessAt", "2026-03-01T08:00:00Z" }, { "consecutiveFailures", 1 } });
    // Disabled, with both a failure count and a disabledAt time, unlike the two enabled hooks.
    hooks.addHook(QStringLiteral("Alerte sécurité"), QStringLiteral("https://siem.acme.example/webhook"),
        { "v1.share.granted", "v1.link.created" }, false,
        { { "consecutiveFailures", 3 }, { "disabledAt", "2026-03-05T06:30:00Z" } });
    if (withCatalog) {
        // The entries come in three shapes on purpose of coverage: an object keyed by "event", one
        // keyed by "type", and a bare string with no label.
        hooks.setCatalog(QJsonArray { QJsonObject { { "event", "v1.file.uploaded" }, { "label", "Fichier envoyé" } },
            QJsonObject { { "event", "v1.file.deleted" }, { "label", "Fichier supprimé" } },
            QJsonObject { { "type", "v1.share.granted" }, { "label", "Partage accordé" } }, "v1.link.created" });
    }
    hooks.addDelivery(crm, QStringLiteral("v1.file.uploaded"), QStringLiteral("SUCCESS"),
        { { "httpStatusCode", 200 }, { "durationMs", 184 }, { "attemptedAt", "2026-03-04T14:12:09.532Z" } });
    // A failure with a retry still planned: third attempt, 30,012 ms, just over 30 seconds, and an
    // error text that contains markup.
    hooks.addDelivery(crm, QStringLiteral("v1.share.granted"), QStringLiteral("FAILED"),
        { { "httpStatusCode", 502 }, { "attemptNumber", 3 }, { "durationMs", 30012 },
            { "nextRetryAt", "2026-03-04T15:00:00Z" },
            { "errorMessage", "<html>Bad Gateway: upstream crm-worker-2 did not answer in time</html>" } });
    // No extra fields, so the log also gets a row without status code, duration or error.
    hooks.addDelivery(crm, QStringLiteral("v1.file.deleted"), QStringLiteral("PENDING"));
    hooks.addDelivery(crm, QStringLiteral("v1.file.uploaded"), QStringLiteral("GIVEN_UP"),
        { { "attemptNumber", 5 }, { "errorMessage", "Connection refused" } });
}

// Searches all descendants by object name and clicks the first visible match, skipping hidden
// buttons that share the name. With no match it does nothing.
void clickWebhooksPreviewButton(QWidget* root, const QString& name)
{
    for (auto* button : root->findChildren<QAbstractButton*>(name)) {
        if (button->isVisible()) {
            button->click();
            return;
        }
    }
}

// Picks a menu value of the first row, as the row's menu would.
void chooseWebhooksPreviewAction(korvane::AdminWebhooksPage* page, const QString& value)
{
    auto* cubit = &page->cubit();
    // The pointer is null when the cubit is in another state, and first() needs a non-empty list,
    // so both are checked before a row is taken.
    const auto* loaded = cubit->as<korvane::WebhooksLoaded>();
    if (!loaded || loaded->subscriptions.isEmpty())
        return;
    korvane::fireAndForget(page->onSelected(loaded->subscriptions.first(), value), QStringLiteral("preview"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("list, form, form-free, secret or deliveries"), QStringLiteral("list"), 1100);
    const QCommandLineOption localeOption(QStringLiteral("locale"), QStringLiteral("fr or en"), QStringLiteral("locale"),
        QStringLiteral("fr"));
    // Has to be added before process(), or --locale would be rejected as an unknown option.
    commandLine.addOption(localeOption);
    commandLine.process(app);
    const QString scene = commandLine.scene();

    korvane::test::FakeService service(korvane::test::FakeService::Tls);
    if (!service.start())
        return 1;
    korvane::test::FakeWebhooks hooks(service);
    // Seeded before the page exists, so its first load already finds the subscriptions.
    seedWebhooksPreview(hooks, scene != QLatin1String("form-free"));
    korvane::HttpClientOptions options;
    options.baseUrl = service.baseUrl();
    options.sslConfiguration = korvane::test::FakeService::clientSslConfiguration();
    korvane::HttpClient client(options);
    korvane::WebhooksAdminDatasource datasource(client);

    // Declared after the service, client and datasource, so it is destroyed first, taking the page
    // with it while the objects the page uses are still alive.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane — Webhooks"));
    window.resize(commandLine.width(), 720);
    // Set on the window before the page is built beneath it, so the page's texts can be resolved
    // in the chosen language from the start.
    korvane::AppL10n::provide(&window, commandLine.value(localeOption));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new korvane::AdminWebhooksPage(korvane::AdminWebhooksPageDependencies { datasource, [] {} }, &window);
    layout->addWidget(page);
    window.show();

    QObject::connect(&page->cubit(), &korvane::StateHolderBase::stateChanged, &window, [page, scene] {
        // Runs on every state change, but the scene may open only once: without the flag, a reload
        // that reaches WebhooksLoaded again would open its dialog a second time.
        static bool started = false;
        if (started || !page->cubit().is<korvane::WebhooksLoaded>())
            return;
        // Set before the action, so a state change raised while it runs cannot start it again.
        started = true;
        // The list scene matches no branch and leaves the page as loaded. The edit and deliveries
        // scenes act on the first row, and only the first seeded hook has deliveries, so its place
        // in the list matters. The secret scene passes a sample value straight to the dialog,
        // without asking the service to renew anything.
        if (scene == QLatin1String("form"))
            clickWebhooksPreviewButton(page, QStringLiteral("webhooksAdd"));
        else if (scene == QLatin1String("form-free"))
            chooseWebhooksPreviewAction(page, QStringLiteral("edit"));
        else if (scene == QLatin1String("deliveries"))
            chooseWebhooksPreviewAction(page, QStringLiteral("deliveries"));
        else if (scene == QLatin1String("secret"))
            korvane::fireAndForget(korvane::AdminWebhooksPage::showSecretDialog(page, QStringLiteral("whsec_9f2c4e7a1b3d5f60a8c2e4b6d8f0a1c3")), QStringLiteral("preview"));
    });
    return app.exec();
}
