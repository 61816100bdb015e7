// Runs the root view over the loopback fake service: `--step login` (no stored
// session), `--step home` (signed in, on "/"), `--step personal` (signed in, on
// "/personal-drive" while the personal drive loads); `--theme dark`.
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/theme/theme_cubit.h"
#include "router/router.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

using korvane::test::FakeResponse;

QCoro::Task<> signIn(korvane::AuthCubit* session)
{
    co_await session->login(QStringLiteral("jeanne.martin@exemple.fr"), QStringLiteral("motdepasse"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-root-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("login, home or personal"),
        QStringLiteral("step"), QStringLiteral("login"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    parser.addOptions({ stepOption, themeOption });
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

    korvane::KorvaneApp root(korvane::rootViewDependencies(*fixture.locator));
    root.resize(1280, 800);
    root.show();
    if (step != "login")
        korvane::fireAndForget(signIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
    if (step == "personal") {
        QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&root](const QString& location) {
            if (location == QLatin1String("/"))
                root.router().go(QStringLiteral("/personal-drive"));
        });
    }
    return app.exec();
}
