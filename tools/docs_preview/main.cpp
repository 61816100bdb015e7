// Shows the document editor page of one spreadsheet over the loopback fake service: the
// session loading, the editor open in its own window (with the build's web view), open in
// the browser (none opened: the address is shown instead), or refused, in the light or
// dark theme. The fake service also plays the editor: it answers the launch page's form
// with a page that shows what it received. The window's "Editer en ligne" button opens
// the page again.
#include "design_system/controls/app_button.h"
#include "design_system/controls/text_label.h"
#include "features/docs/application/desktop_editor_launcher.h"
#include "features/docs/application/process_editor_launcher.h"
#include "features/docs/data/docs_remote_datasource.h"
#include "features/docs/presentation/docs_editor_page.h"
#include "services/network/http_client.h"
#include "preview_support/preview_command_line.h"
#include "support/fake_docs_sessions.h"
#include "support/fake_service.h"

#include <QApplication>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kFileId = QStringLiteral("f1");

// What the fake editor shows for the form it received: the fields, the token masked but
// for its length and its special characters, so the screenshot proves it arrived whole.
korvane::test::FakeResponse fakeEditorPage(const korvane::test::RecordedRequest& request)
{
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    const QString token = form.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    const QString ttl = form.queryItemValue(QStringLiteral("access_token_ttl"), QUrl::FullyDecoded);
    QString specials;
    for (const QChar c : token) {
        if (!c.isLetterOrNumber())
            specials.append(c);
    }
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html lang=\"fr\"><head><meta charset=\"utf-8\"><style>"
        "body{font-family:sans-serif;margin:0;background:#f4f6fb;color:#1b1f2a}"
        "header{background:#2f5bd3;color:#fff;padding:14px 24px;font-size:18px}"
        "main{padding:24px}td{padding:4px 12px 4px 0}</style></head><body>"
        "<header>Éditeur de démonstration — Budget 2027.xlsx</header><main>"
        "<p>Requête %1 reçue par l'éditeur avec le formulaire de la page de lancement :</p><table>"
        "<tr><td>access_token</td><td>%2 caractères, dont « %3 »</td></tr>"
        "<tr><td>access_token_ttl</td><td>%4</td></tr></table>"
        "<p><button id=\"close\" onclick=\"window.top.close()\">Fermer l'éditeur</button></p></main></body></html>")
                             .arg(QString::fromLatin1(request.method))
                             .arg(token.size())
                             .arg(specials.toHtmlEscaped(), ttl.toHtmlEscaped());
    return korvane::test::FakeResponse::raw(200, html.toUtf8(), "text/html; charset=utf-8");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(
        QStringLiteral("scene"), QStringLiteral("loading, window, browser or refused"), QStringLiteral("window"), 1100);
    commandLine.process(app);
    const QString scene = commandLine.scene();

    korvane::test::FakeService service(korvane::test::FakeService::Tls);
    if (!service.start())
        qFatal("the loopback service could not start");
    // The fake editor is the service itself, reached by a host name the certificate names.
    const QString editorUrl = QStringLiteral("https://localhost:%1/editor?lang=fr").arg(service.port());
    korvane::test::FakeDocsSessions sessions;
    sessions.files.insert(kFileId,
        { korvane::test::FakeDocsSessions::session(
              editorUrl, QStringLiteral("ONLYOFFICE"), QStringLiteral("d3m0&t0k\"en'<x>"), 3600000),
            false, scene == QLatin1String("refused") ? 403 : 0 });
    sessions.serve(service);
    if (scene == QLatin1String("loading")) {
        service.on("POST", QStringLiteral("/api/v1/files/:id/docs/session"),
            korvane::test::FakeResponse::data(QJsonObject {}).holdAfter(0));
    }
    service.on("*", QStringLiteral("/editor"), fakeEditorPage);

    korvane::HttpClientOptions options;
    options.baseUrl = service.baseUrl();
    options.sslConfiguration = korvane::test::FakeService::clientSslConfiguration();
    korvane::HttpClient client(options);
    const QSet<QString> domains = korvane::allowedDocsEditorDomains(QStringLiteral("localhost"));
    korvane::DocsRemoteDatasource remote(client, domains);
    std::unique_ptr<korvane::DesktopEditorLauncher> windows;
#ifdef KORVANE_DOCS_EDITOR_PROGRAM_PATH
    // Started as the application starts it, so the walk goes through the editor's program.
    if (scene != QLatin1String("browser"))
        windows = std::make_unique<korvane::ProcessEditorLauncher>(QStringLiteral(KORVANE_DOCS_EDITOR_PROGRAM_PATH), domains);
#endif
    if (!windows)
        windows = std::make_unique<korvane::BrowserOnlyEditorLauncher>();

    QWidget window;
    window.setObjectName(QStringLiteral("docsPreviewWindow"));
    window.setWindowTitle(QStringLiteral("Korvane — aperçu de l'éditeur"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(32, 32, 32, 32);
    column->addWidget(new korvane::TextLabel(
        QStringLiteral("Budget 2027.xlsx"), korvane::TextLevel::titleMedium, korvane::TextTone::standard, &window));
    auto* open = new korvane::AppButton(QStringLiteral("Editer en ligne"), korvane::AppButtonVariant::Primary, &window);
    open->setObjectName(QStringLiteral("openDocsEditor"));
    column->addWidget(open, 0, Qt::AlignLeft);
    auto* events = new korvane::TextLabel(QString(), korvane::TextLevel::bodySmall, korvane::TextTone::muted, &window);
    events->setObjectName(QStringLiteral("docsPreviewEvents"));
    events->setWordWrap(true);
    column->addWidget(events);
    column->addStretch(1);
    window.resize(commandLine.width(), 720);
    window.move(0, 0);
    window.show();

    korvane::DriveItem item;
    item.id = kFileId;
    item.driveId = QStringLiteral("d1");
    item.name = QStringLiteral("Budget 2027.xlsx");
    item.kind = korvane::ItemKind::File;
    int refreshes = 0;
    korvane::DocsEditorServices services {
        .sessions = &remote,
        .windows = windows.get(),
        .rail = nullptr,
        .openInBrowser =
            [events](const QUrl& url) {
                events->setText(QStringLiteral("Navigateur demandé pour %1").arg(url.toString(QUrl::RemoveQuery)));
                return true;
            },
        .refreshDrive =
            [events, &refreshes](const QString& driveId) {
                events->setText(QStringLiteral("Rafraîchissement n° %1 du drive %2").arg(++refreshes).arg(driveId));
            },
        .makeItemPermission = {},
    };
    const auto showPage = [&] {
        korvane::DocsEditorPage::open(&window, services, item,
            scene == QLatin1String("browser") ? korvane::DocsAccessLevel::view : korvane::DocsAccessLevel::edit);
    };
    QObject::connect(open, &QAbstractButton::clicked, &window, showPage);
    showPage();
    return app.exec();
}
