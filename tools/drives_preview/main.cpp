// Shows the workspaces overview (several drives, their previews loading, none, or a
// failed list) or the personal-drive page while it loads, over the loopback fake
// service, in the light or dark theme.
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "drives/drives_fixture.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/drives/presentation/personal_drive_page.h"
#include "features/drives/presentation/workspaces_overview_page.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "services/auth/auth_repository.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

using korvane::test::FakeResponse;

// A session that is already signed in, for the avatar of the top bar.
class SignedInRepository : public korvane::AuthRepository {
public:
    // Any credentials are accepted and nothing goes over the network: each of these coroutines
    // finishes without suspending.
    QCoro::Task<korvane::AuthUser> login(QString, QString, std::optional<QString>) override { co_return user(); }
    // There is always a session to restore, so no login screen or stored token is needed. logout()
    // changes no state, so a later restore would return the same user.
    QCoro::Task<std::optional<korvane::AuthUser>> restoreSession() override { co_return user(); }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

private:
    static korvane::AuthUser user()
    {
        korvane::AuthUser user;
        // The same id as `ownerUserId` in drive(), which makes this user the owner of each drive
        // listed.
        user.sub = QStringLiteral("u1");
        user.name = QStringLiteral("Jeanne Martin");
        user.email = QStringLiteral("jeanne.martin@exemple.fr");
        return user;
    }
};

// Builds one drive as the service would send it. All of them share the same usage, 12.4 of 50 GB,
// or about 25 %.
QJsonObject drive(const QString& id, const QString& name, const QString& type, const QString& root)
{
    QJsonObject json { { "id", id }, { "name", name }, { "type", type }, { "ownerUserId", "u1" },
        { "quotaBytes", 50'000'000'000LL }, { "usedBytes", 12'400'000'000LL } };
    // The key is left out altogether rather than sent empty; this is how "Coopérative Horizon"
    // becomes the drive without a root folder.
    if (!root.isEmpty())
        json.insert("rootItemId", root);
    return json;
}

// An empty `mime` makes a folder, anything else a file; callers pass `{}` for folders.
QJsonObject item(const QString& driveId, const QString& name, const QString& mime)
{
    // The counter is shared by all drives and lasts as long as the process, so ids never repeat:
    // the personal drive gets it1 to it5 and the next drive carries on from it6.
    static int next = 0;
    const bool folder = mime.isEmpty();
    QJsonObject json { { "id", QStringLiteral("it%1").arg(++next) }, { "driveId", driveId }, { "name", name },
        { "type", folder ? "FOLDER" : "FILE" }, { "parentId", "root" }, { "size", 48'000 },
        { "updatedAt", "2026-11-30T09:12:00Z" } };
    // Folders have no MIME type, so the key is absent for them.
    if (!folder)
        json.insert("mimeType", mime);
    return json;
}

// Personal drive, an organization with a large root, one without a root folder and
// one whose root is empty.
void serveDrives(korvane::test::FakeService& service)
{
    service.on("GET", QStringLiteral("/api/v1/drives"),
        FakeResponse::data(QJsonArray { drive("p1", "Mon drive", "PERSONAL", "root-p1"),
            drive("o1", "Atelier Lumière — Studio de design & communication", "ORGANIZATION", "root-o1"),
            drive("o2", "Coopérative Horizon", "ORGANIZATION", QString()),
            drive("o3", "Projet Delta", "ORGANIZATION", "root-o3") }));
    // arg() fills in the drive only. `:itemId` stays in the path as a route parameter, so the root
    // ids given above need no route of their own.
    const QString children = QStringLiteral("/api/v1/drives/%1/items/:itemId/children");
    service.on("GET", children.arg("p1"),
        FakeResponse::page(QJsonArray { item("p1", "Documents", {}), item("p1", "Photos", {}),
                               item("p1", "Budget 2026.xlsx", "application/vnd.ms-excel"),
                               item("p1", "Présentation client.pptx", "application/vnd.ms-powerpoint"),
                               item("p1", "notes.txt", "text/plain") },
            1, 6, 5));
    // The last argument is 14 for six entries, where the two other roots give exactly their own
    // count, 5 and 0. This is the root that holds more than its preview lists.
    service.on("GET", children.arg("o1"),
        FakeResponse::page(
            QJsonArray { item("o1", "Charte graphique", {}), item("o1", "Clients", {}),
                item("o1", "Logo final.svg", "image/svg+xml"), item("o1", "Contrat cadre signé.pdf", "application/pdf"),
                item("o1", "Compte rendu de réunion du 12 novembre.docx",
                    "application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
                item("o1", "Teaser.mp4", "video/mp4") },
            1, 6, 14));
    service.on("GET", children.arg("o3"), FakeResponse::page(QJsonArray {}, 1, 6, 0));
}

} // namespace

// The scenes other than "personal" share one page and differ only in what the service answers, so
// the routes are settled before any page exists.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("overview, previews-loading, empty, error or personal"), QStringLiteral("overview"), 1440);
    commandLine.process(app);

    // A name that matches none of the tests below shows the overview with its four drives.
    const QString scene = commandLine.scene();

    korvane::test::DrivesFixture fixture;
    if (!fixture.start())
        qFatal("the loopback service could not start");
    // Exactly one answer is registered for the list of drives: an empty list, a 503 or the sample.
    if (scene == QLatin1String("empty"))
        fixture.service.on("GET", QStringLiteral("/api/v1/drives"), FakeResponse::data(QJsonArray {}));
    else if (scene == QLatin1String("error"))
        fixture.service.on(
            "GET", QStringLiteral("/api/v1/drives"), FakeResponse::error(503, QStringLiteral("indisponible")));
    else
        serveDrives(fixture.service);
    // Comes after serveDrives() because it has to take over from the per-drive answers registered
    // there. The drives themselves still arrive; only the contents of their roots stay pending.
    if (scene == QLatin1String("previews-loading"))
        fixture.service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/children"),
            FakeResponse::page(QJsonArray {}, 1, 6, 0).holdAfter(0));
    // The personal drive never answers, so the page stays on its loading screen.
    fixture.service.on("GET", QStringLiteral("/api/v1/me/drive"), FakeResponse::data(QJsonObject {}).holdAfter(0));

    // Each object here is built on the one before, and all are declared ahead of the window, so
    // they outlive the page that uses them.
    korvane::FilesRemoteDatasource filesRemote(*fixture.client);
    korvane::FilesRepositoryImpl files(filesRemote);
    SignedInRepository sessionRepository;
    korvane::AuthCubit session(sessionRepository);
    korvane::fireAndForget(session.bootstrap(), QStringLiteral("session"));

    QWidget window;
    // The French texts are attached to the window before any page is created under it.
    korvane::AppL10n::provide(&window, QStringLiteral("fr"));
    window.setGeometry(0, 0, commandLine.width(), 900);
    auto* layout = new QVBoxLayout(&window);
    // No margins, so the page reaches the window's edges as it would in the application.
    layout->setContentsMargins(0, 0, 0, 0);
    if (scene == QLatin1String("personal")) {
        // The window owns the page and deletes it. Opening a drive does nothing here, as the page
        // never gets past loading.
        layout->addWidget(new korvane::PersonalDrivePage(
            *fixture.cubit, [](const QString&) {}, &window));
    } else {
        korvane::WorkspacesOverviewDependencies deps;
        // Both factories return a new cubit on each call and hand its ownership to the caller.
        // They capture by reference, which holds because the fixture and `files` live in main()
        // until exec() returns.
        deps.makeDrivesList = [&] { return std::make_unique<korvane::DrivesListCubit>(*fixture.repository); };
        deps.makePreview = [&] { return std::make_unique<korvane::WorkspacePreviewCubit>(files); };
        // Opening a drive or a file only writes a line to the log, since there is no router here
        // to go anywhere.
        deps.openDrive = [](const QString& id) { qInfo("open drive %s", qPrintable(id)); };
        deps.openFile = [](const korvane::DriveItem& item) { qInfo("open file %s", qPrintable(item.name)); };
        deps.goBack = [] {};
        deps.session = &session;
        // `deps` is moved into the page, so it must be complete by now and not be used afterwards.
        layout->addWidget(new korvane::WorkspacesOverviewPage(std::move(deps), &window));
    }
    window.show();
    return app.exec();
}
