// Shows the sign-in screen, its second-factor step, its error box, the forgot-password
// dialog or the splash screen, over a scripted session, in the light or dark theme:
// `--step signin`, `checks` (the field checks refused), `mfa`, `mfa-invalid` (a wrong
// code after the second-factor step), `error`, `keyring`, `forgot` or `splash`; `--width`,
// `--height`, `--locale`.
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_text_field.h"
#include "features/auth/data/auth_remote_datasource.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/splash_page.h"
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "services/auth/auth_repository.h"
#include "services/network/http_client.h"
#include "shared_models/secure_store_unavailable_cause.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Answers every sign-in with the failure the preview asks for, and a sign-in with a
// second-factor code as a wrong code; the restore of a stored session finds the
// credential store locked when asked to.
class ScriptedRepository : public korvane::AuthRepository {
public:
    // The code is what a sign-in without a second factor fails with; the flag only affects the
    // restore of a session.
    ScriptedRepository(QString code, bool keyringLocked)
        : m_code(std::move(code))
        , m_keyringLocked(keyringLocked)
    {
    }

    // With "mfa_required" scripted, a first sign-in without a code throws "mfa_required", and a
    // second one that brings a code throws "mfa_invalid". The code's value is not looked at, only
    // whether one is present.
    QCoro::Task<korvane::AuthUser> login(QString, QString, std::optional<QString> mfaCode) override
    {
        throw korvane::AuthFailure(QStringLiteral("refus"), mfaCode ? QStringLiteral("mfa_invalid") : m_code);
        // Never reached, but the keyword is what makes this function a coroutine. The exception is
        // therefore stored in the task and thrown at the caller's co_await, not at the call.
        co_return korvane::AuthUser {};
    }
    QCoro::Task<std::optional<korvane::AuthUser>> restoreSession() override
    {
        // Fails the way a locked store does, as opposed to the empty optional below, which stands
        // for no stored session.
        if (m_keyringLocked)
            throw korvane::secureStoreUnavailableFailure(QStringLiteral("read korvane.refresh_token: locked"));
        co_return std::nullopt;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

private:
    QString m_code;
    bool m_keyringLocked;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(
        QStringLiteral("step"), QStringLiteral("signin, checks, mfa, mfa-invalid, error, keyring, forgot or splash"),
        QStringLiteral("signin"), 1440);
    const QCommandLineOption localeOption(
        QStringLiteral("locale"), QStringLiteral("fr or en"), QStringLiteral("code"), QStringLiteral("fr"));
    // Both extra options are registered before process() reads the arguments; otherwise they would
    // be unknown to it.
    commandLine.addOption(localeOption);
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("window height"), QStringLiteral("pixels"), QStringLiteral("900"));
    commandLine.addOption(heightOption);
    commandLine.process(app);

    const QString step = commandLine.scene();

    korvane::HttpClientOptions options;
    // The ".invalid" domain is reserved and does not resolve, so a request made through the
    // datasource fails instead of reaching a real server.
    options.baseUrl = QUrl(QStringLiteral("https://preview.invalid"));
    korvane::HttpClient client(options);
    korvane::AuthRemoteDatasource datasource(client);
    // Only "error" is refused outright; the other steps are scripted to ask for a second factor,
    // even those that submit nothing.
    ScriptedRepository repository(
        step == QLatin1String("error") ? QStringLiteral("bad_credentials") : QStringLiteral("mfa_required"),
        step == QLatin1String("keyring"));
    // The client, datasource, repository and cubit are declared before the window, so the page, a
    // child of that window, is destroyed before the objects it was given.
    korvane::AuthCubit cubit(repository);

    QWidget window;
    // Provided before any page is created, so the pages find their texts while they are being
    // built.
    korvane::AppL10n::provide(&window, commandLine.value(localeOption));
    window.setGeometry(0, 0, commandLine.width(), commandLine.value(heightOption).toInt());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The splash needs neither session nor fields, so it runs its own event loop and returns
    // before a sign-in page exists.
    if (step == QLatin1String("splash")) {
        layout->addWidget(new korvane::SplashPage(&window));
        window.show();
        return app.exec();
    }
    auto* page = new korvane::LoginPage(cubit, datasource, &window);
    layout->addWidget(page);
    window.show();

    if (step == QLatin1String("checks")) {
        // An address with nothing after the "@" and no password: the submit is meant to stop at
        // the field checks and not get as far as the repository.
        page->emailField()->setText(QStringLiteral("jeanne.martin@"));
        QTimer::singleShot(300, page, [page] { page->submit(); });
    } else if (step != QLatin1String("signin")) {
        // The remaining steps start from a filled form, so a submit passes the field checks and
        // reaches the scripted failure.
        page->emailField()->setText(QStringLiteral("jeanne.martin@exemple.fr"));
        page->passwordField()->setText(QStringLiteral("motdepasse"));
    }
    if (step == QLatin1String("keyring"))
        QTimer::singleShot(300, page, [&cubit] { korvane::fireAndForget(cubit.bootstrap(), QStringLiteral("restauration")); });
    if (step == QLatin1String("mfa") || step == QLatin1String("mfa-invalid") || step == QLatin1String("error"))
        QTimer::singleShot(300, page, [page] { page->submit(); });
    if (step == QLatin1String("mfa-invalid")) {
        // Fires 400 ms after the first submit, which leaves time for the code field to appear.
        // That field is looked up only then, since it belongs to the second step; the second
        // submit carries the code and gets the "mfa_invalid" answer.
        QTimer::singleShot(700, page, [page] {
            if (auto* code = page->findChild<korvane::AppTextField*>(QStringLiteral("codeField")))
                code->setText(QStringLiteral("123456"));
            page->submit();
        });
    }
    if (step == QLatin1String("forgot"))
        QTimer::singleShot(300, page, [page, &datasource] {
            korvane::openForgotPasswordDialog(page, datasource, QStringLiteral("jeanne.martin@exemple.fr"));
        });
    return app.exec();
}
