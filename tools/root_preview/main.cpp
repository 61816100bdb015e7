// Runs the root view over the loopback fake service: `--step login` (no stored
// session), `--step home` (signed in, on "/"), `--step personal` (signed in, on
// "/personal-drive" while the personal drive loads), `--step workspaces` (signed in, the
// sidebar's "Espaces" entry chosen: the workspaces overview), `--step shortcut` (signed
// in, "Favoris" chosen, then Ctrl+K: the search page, its entry the one highlighted),
// `--step search` (signed in, Ctrl+K pressed: on a narrow window the search laid over the
// files), `--step new-folder` (signed in, "Corbeille" chosen, then Ctrl+N: the files
// back on screen under the new folder's name dialog); `--theme dark`, `--width`.
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/theme/theme_cubit.h"
#include "features/shell/presentation/root_scaffold.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

namespace {

using korvane::test::FakeResponse;

QCoro::Task<> signIn(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// The frame's own binding of those keys, as the key press sets it off: a shortcut of the
// frame or one of its keyboard actions.
void pressFrameKeys(korvane::RootScaffold* frame, const QKeySequence& keys)
{
    for (QShortcut* shortcut : frame->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        if (shortcut->key() == keys)
            Q_EMIT shortcut->activated();
    }
    for (QAction* action : frame->actions()) {
        if (action->shortcut() == keys)
            action->trigger();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-root-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stepOption(QStringLiteral("step"),
        QStringLiteral("login, home, personal, workspaces, shortcut, search or new-folder"), QStringLiteral("step"),
        QStringLiteral("login"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1280"));
    parser.addOptions({ stepOption, themeOption, widthOption });
    parser.process(app);
    const QString step = parser.value(stepOption);

    korvane::test::RootFixture fixture;
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    const FakeResponse personal = FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL"));
    // The personal-drive page is shown while its load is under way.
    fixture.service.on("GET", "/api/v1/me/drive", step == "personal" ? personal.withDelay(600'000) : personal);

    // Two drives with something in their root folders, for the overview's cards.
    korvane::test::FakeDriveTree mine(QStringLiteral("d-me"));
    mine.addFolder(mine.rootId(), QStringLiteral("Documents"));
    mine.addFile(mine.rootId(), QStringLiteral("Budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 48'000);
    mine.serve(fixture.service);
    korvane::test::FakeDriveTree team(QStringLiteral("d-team"));
    for (const char* name : { "Contrats", "Factures", "Marketing", "Ressources humaines" })
        team.addFolder(team.rootId(), QString::fromUtf8(name));
    for (int index = 1; index <= 5; ++index)
        team.addFile(team.rootId(), QStringLiteral("Compte rendu %1.pdf").arg(index), QStringLiteral("application/pdf"), 120'000);
    team.serve(fixture.service);
    QJsonObject teamDrive = korvane::test::rootDriveJson("d-team", "ORGANIZATION");
    teamDrive.insert(QStringLiteral("name"), QStringLiteral("Équipe Atelier"));
    fixture.service.on("GET", "/api/v1/drives/d-team", FakeResponse::data(teamDrive));
    fixture.service.on("GET", "/api/v1/drives",
        FakeResponse::data(QJsonArray { korvane::test::rootDriveJson("d-me", "PERSONAL"), teamDrive }));
    fixture.service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::data(QJsonArray {}));
    mine.serveOutboxOperations(fixture.service);

    korvane::KorvaneApp root(korvane::rootViewDependencies(*fixture.locator));
    root.resize(parser.value(widthOption).toInt(), 800);
    root.show();
    if (step != "login")
        korvane::fireAndForget(signIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
    if (step == "personal") {
        QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&root](const QString& location) {
            if (location == QLatin1String("/"))
                root.router().go(QStringLiteral("/personal-drive"));
        });
    }
    if (step == "workspaces") {
        QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&root](const QString& location) {
            if (location != QLatin1String("/"))
                return;
            QTimer::singleShot(300, &root, [&root] {
                if (auto* frame = root.findChild<korvane::RootScaffold*>())
                    frame->selectSidebarEntry(QStringLiteral("workspaces"));
            });
        });
    }
    if (step == "shortcut") {
        QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&root](const QString& location) {
            if (location != QLatin1String("/"))
                return;
            QTimer::singleShot(300, &root, [&root] {
                auto* frame = root.findChild<korvane::RootScaffold*>();
                if (!frame)
                    return;
                frame->selectSidebarEntry(QStringLiteral("favorites"));
                pressFrameKeys(frame, QKeySequence(Qt::CTRL | Qt::Key_K));
            });
        });
    }
    if (step == "search" || step == "new-folder") {
        QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&root, step](const QString& location) {
            if (location != QLatin1String("/"))
                return;
            QTimer::singleShot(300, &root, [&root, step] {
                auto* frame = root.findChild<korvane::RootScaffold*>();
                if (!frame)
                    return;
                if (step == "search") {
                    pressFrameKeys(frame, QKeySequence(Qt::CTRL | Qt::Key_K));
                    return;
                }
                frame->selectSidebarEntry(QStringLiteral("trash"));
                pressFrameKeys(frame, QKeySequence(Qt::CTRL | Qt::Key_N));
            });
        });
    }
    return app.exec();
}
