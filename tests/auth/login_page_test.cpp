#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "desktop/desktop_window_controller.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/auth/presentation/brand_backdrop.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/login_validators.h"
#include "features/auth/presentation/splash_page.h"
#include "l10n/app_l10n.h"
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QResource>
#include <QScrollArea>
#include <QSize>
#include <QStringList>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <cstdlib>

using namespace korvane;
using namespace korvane::test;

namespace {

// The box under the button in the error colours, with the error icon.
bool showsAsError(LoginPage* page)
{
    auto* box = page->findChild<QWidget*>("loginErrorBox");
    auto* icon = page->findChild<QLabel*>("loginErrorIcon");
    if (!box || !icon || !box->isVisible())
        return false;
    const ColorScheme colors = AppTheme::of(page).colors();
    const QImage expected = AppIcon::pixmap(AppIconGlyph::ErrorOutline, 20, colors.onErrorContainer, page->devicePixelRatioF())
                                .toImage();
    return box->styleSheet().contains(colors.errorContainer.name()) && icon->pixmap().toImage() == expected;
}

QJsonObject loginAnswer()
{
    return tokenAnswer(tokenWithClaims({{"sub", "u-refresh"}}), "rt-1");
}

// The sign-in screen over the real session stack and the fake service.
struct LoginScreen {
    SessionFixture session;
    std::unique_ptr<AuthCubit> cubit;
    std::unique_ptr<QWidget> window;
    LoginPage* page = nullptr;

    bool start(const QString& locale = QStringLiteral("fr"), const QSize& size = QSize(1000, 760))
    {
        if (!session.start())
            return false;
        session.service.on("POST", "/api/v1/users/me/app-tokens",
                           FakeResponse::data(QJsonObject{{"id", "app-1"}, {"deviceName", "d"}, {"token", "app-secret"}}));
        cubit = std::make_unique<AuthCubit>(*session.repository);
        window = std::make_unique<QWidget>();
        AppL10n::provide(window.get(), locale);
        window->resize(size);
        page = new LoginPage(*cubit, *session.remote, window.get());
        page->resize(window->size());
        window->show();
        return true;
    }

    void fill(const QString& email, const QString& password)
    {
        page->emailField()->setText(email);
        page->passwordField()->setText(password);
    }

    QList<RecordedRequest> logins() const { return session.service.requestsTo("POST", "/api/v1/auth/login"); }

    bool settle()
    {
        return waitUntil([&] { return !cubit->is<Authenticating>(); });
    }
};

AppTextField* codeField(const LoginScreen& screen)
{
    return screen.page->findChild<AppTextField*>("codeField");
}

QString supportingText(const AppTextField* field)
{
    return field->findChild<QLabel*>("supportingText")->text();
}

// The widgets Tab goes through from `start`, in order, as the focus chain holds them.
QList<QWidget*> tabChain(QWidget* start)
{
    QList<QWidget*> chain { start };
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(start->window()) && w->isEnabled())
            chain.append(w);
    }
    return chain;
}

} // namespace

class LoginChecksTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: passes
        QTest::newRow("email empty") << "email" << "   " << "Email obligatoire";
        QTest::newRow("email without at-sign") << "email" << "jeanne.x.fr" << "Format email invalide";
        QTest::newRow("email without dot after at") << "email" << "jeanne@x" << "Format email invalide";
        QTest::newRow("email with blank inside") << "email" << "jea nne@x.fr" << "Format email invalide";
        QTest::newRow("email capitals and blanks") << "email" << "  Jeanne@X.fr " << "";
        QTest::newRow("password empty") << "password" << "" << "Mot de passe obligatoire";
        QTest::newRow("password of 7") << "password" << "1234567" << "8 caractères minimum";
        QTest::newRow("password of 8 blanks") << "password" << "        " << "";
        QTest::newRow("code of 5") << "code" << "12345" << "Code à 6 chiffres requis";
        QTest::newRow("code with a letter") << "code" << "12a456" << "Code à 6 chiffres requis";
        QTest::newRow("code empty") << "code" << "" << "Code à 6 chiffres requis";
        QTest::newRow("code between blanks") << "code" << " 123456 " << "";
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        std::optional<QString> result;
        if (field == "email")
            result = login_checks::email(text);
        else if (field == "password")
            result = login_checks::password(text);
        else
            result = login_checks::secondFactorCode(text, lookupAppL10n(QStringLiteral("fr")));
        QCOMPARE(result.value_or(QString()), message);
        QCOMPARE(lookupAppL10n("en").loginMfaCodeRequired(), QStringLiteral("6-digit code required"));
    }

    void errorMessages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const int authKind = int(FailureKind::Auth), forbidden = int(FailureKind::Forbidden);
        QTest::newRow("mfa required fr") << "fr" << authKind << "mfa_required"
            << "Saisissez le code de votre application d'authentification pour terminer la connexion.";
        QTest::newRow("mfa required en") << "en" << authKind << "mfa_required"
            << "Enter the code from your authenticator app to complete sign-in.";
        QTest::newRow("mfa invalid fr") << "fr" << authKind << "mfa_invalid"
            << "Code de vérification incorrect. Saisissez le code affiché en ce moment par votre application d'authentification.";
        QTest::newRow("mfa invalid en") << "en" << authKind << "mfa_invalid"
            << "Incorrect verification code. Enter the code currently shown by your authenticator app.";
        QTest::newRow("bad credentials fr") << "fr" << authKind << "" << "Identifiant ou mot de passe invalide.";
        QTest::newRow("bad credentials en") << "en" << authKind << "bad_credentials" << "Invalid username or password.";
        QTest::newRow("policy en") << "en" << forbidden << "access_policy_denied"
            << "Access denied by your organization's policy: network not allowed. Your session remains valid — retry from an allowed network.";
        QTest::newRow("enrollment fr") << "fr" << forbidden << "mfa_enrollment_required"
            << "Votre organisation exige l'authentification multifacteur. Activez un facteur depuis le portail web Korvane, puis reconnectez-vous.";
        QTest::newRow("other forbidden") << "fr" << forbidden << "x" << "Vous n'avez pas les droits nécessaires pour cette action.";
        QTest::newRow("network en") << "en" << int(FailureKind::Network) << ""
            << "Unable to connect to the server. Check your network connection.";
    }
    void errorMessages()
    {
        QFETCH(QString, locale);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const std::optional<QString> optCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
        const QString text = FailureKind(kind) == FailureKind::Auth
            ? loginErrorMessage(AuthFailure("m", optCode), lookupAppL10n(locale))
            : FailureKind(kind) == FailureKind::Forbidden ? loginErrorMessage(ForbiddenFailure("m", optCode), lookupAppL10n(locale))
                                                          : loginErrorMessage(NetworkFailure("m"), lookupAppL10n(locale));
        QCOMPARE(text, message);
    }
};

KORVANE_TEST(LoginChecksTest)

class LoginPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedChecksSendNothing()
    {
        LoginScreen screen;
        QVERIFY(screen.start());
        screen.fill(QStringLiteral("jeanne"), QStringLiteral("1234567"));
        screen.page->submit();
        QCOMPARE(supportingText(screen.page->emailField()), QStringLiteral("Format email invalide"));
        QCOMPARE(supportingText(screen.page->passwordField()), QStringLiteral("8 caractères minimum"));
        QVERIFY(screen.cubit->is<AuthInitial>());
        QVERIFY(screen.session.service.requests().isEmpty());
    }

    void signInDisablesControlsThenSignsIn()
    {
        LoginScreen screen;
        QVERIFY(screen.start());
        screen.session.service.on("POST", "/api/v1/auth/login", FakeResponse::data(loginAnswer()).withDelay(50));
        screen.fill(QStringLiteral("  Jeanne@X.fr "), QStringLiteral("        "));
        screen.page->emailField()->editor()->setFocus();
        screen.page->submit();

        QVERIFY(screen.cubit->is<Authenticating>());
        QVERIFY(!screen.page->emailField()->isEnabled());
        QVERIFY(!screen.page->passwordField()->isEnabled());
        QVERIFY(!screen.page->findChild<AppButton*>("submitButton")->isEnabled());
        QVERIFY(screen.page->findChild<AppButton*>("submitButton")->isLoading());
        QVERIFY(!screen.page->findChild<AppButton*>("forgotPasswordButton")->isEnabled());
        QVERIFY(!screen.page->emailField()->editor()->hasFocus());

        QVERIFY(screen.settle());
        QVERIFY(screen.cubit->is<Authenticated>());
        const QJsonObject body = screen.logins().first().jsonObject();
        QCOMPARE(body, QJsonObject({{"email", "Jeanne@X.fr"}, {"password", "        "}}));
        // The password does not stay in the screen once signed in.
        QCOMPARE(screen.page->passwordField()->text(), QString());
        QVERIFY(screen.page->findChild<AppButton*>("submitButton")->isEnabled());
    }

    void secondFactorStep()
    {
        LoginScreen screen;
        QVERIFY(screen.start());
        screen.session.service.onSequence("POST", "/api/v1/auth/login",
            {FakeResponse::error(401, "MFA requis", "mfa_required"), FakeResponse::error(401, "Code faux", "mfa_invalid"),
             FakeResponse::data(loginAnswer())});
        screen.fill(QStringLiteral("Jeanne@x.fr"), QStringLiteral("motdepasse"));
        QVERIFY(!codeField(screen) || !codeField(screen)->isVisibleTo(screen.page));
        screen.page->submit();
        QVERIFY(screen.settle());
        QVERIFY(screen.page->isSecondFactorShown());
        QVERIFY(codeField(screen)->isVisibleTo(screen.page));
        // The submit took the focus away; the code is what is typed next.
        QCOMPARE(screen.page->focusWidget(), codeField(screen)->editor());
        // Made when first asked for, the code field still comes where it shows: Tab goes
        // from the forgotten-password button to the code, then to the sign-in button.
        const QList<QWidget*> tabOrder = tabChain(screen.page->emailField()->editor());
        const auto* forgot = screen.page->findChild<AppButton*>("forgotPasswordButton");
        const qsizetype code = tabOrder.indexOf(codeField(screen)->editor());
        QVERIFY(code > 0);
        QCOMPARE(tabOrder.at(code - 1), forgot);
        QCOMPARE(tabOrder.value(code + 1), screen.page->findChild<AppButton*>("submitButton"));
        QCOMPARE(screen.page->findChild<QLabel*>("loginErrorText")->text(),
            QStringLiteral("Saisissez le code de votre application d'authentification pour terminer la connexion."));
        // Being asked for the code shows in the error box, as a wrong code does.
        QVERIFY(showsAsError(screen.page));
        QCOMPARE(screen.logins().first().jsonObject().contains("mfaCode"), false);

        // An empty or short code is refused before anything is sent.
        screen.page->submit();
        codeField(screen)->setText(QStringLiteral("12345"));
        screen.page->submit();
        QCOMPARE(supportingText(codeField(screen)), QStringLiteral("Code à 6 chiffres requis"));
        QCOMPARE(screen.logins().size(), 1);

        codeField(screen)->setText(QStringLiteral("654321"));
        screen.page->submit();
        QVERIFY(screen.settle());
        QCOMPARE(screen.logins().at(1).jsonObject().value("mfaCode").toString(), QStringLiteral("654321"));
        QVERIFY(screen.page->isSecondFactorShown());
        QCOMPARE(codeField(screen)->text(), QStringLiteral("654321"));
        QCOMPARE(screen.page->focusWidget(), codeField(screen)->editor());
        QCOMPARE(codeField(screen)->lineEdit()->selectedText(), QStringLiteral("654321"));
        QVERIFY(screen.page->findChild<QLabel*>("loginErrorText")
                    ->text()
                    .startsWith(QStringLiteral("Code de vérification incorrect.")));
        QVERIFY(showsAsError(screen.page));

        // Another address hides and empties the step; the first one does not bring it back.
        screen.page->emailField()->setText(QStringLiteral("autre@x.fr"));
        QVERIFY(!screen.page->isSecondFactorShown());
        QCOMPARE(codeField(screen)->text(), QString());
        screen.page->emailField()->setText(QStringLiteral("jeanne@x.fr"));
        QVERIFY(!screen.page->isSecondFactorShown());
    }

    void errorBoxTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad credentials") << "fr" << FakeResponse::error(401, "Bad credentials", "invalid_credentials")
                                         << "Identifiant ou mot de passe invalide.";
        // The service's fault, not a wrong password.
        const QString invalidAnswer
            = QStringLiteral("Réponse invalide du service d'authentification. Réessayez dans quelques instants.");
        QTest::newRow("malformed answer") << "fr" << FakeResponse::data(QJsonObject{{"access_token", "x"}})
                                          << invalidAnswer;
        QTest::newRow("token with CR/LF")
            << "fr" << FakeResponse::data(tokenAnswer(QStringLiteral("at-1\r\nX-Injected: 1"), "rt-1"))
            << invalidAnswer;
        QTest::newRow("policy") << "fr" << FakeResponse::json(403, QJsonObject{{"message", "no"}, {"code", "access_policy_denied"}})
                                << "Accès refusé par la politique de votre organisation : réseau non autorisé. Votre session "
                                   "reste valide — réessayez depuis un réseau autorisé.";
        QTest::newRow("server error") << "fr" << FakeResponse::error(500, "boom")
                                      << "Une erreur est survenue. Réessayez dans quelques instants.";
        QTest::newRow("english") << "en" << FakeResponse::error(401, "Bad credentials") << "Invalid username or password.";
    }
    void errorBoxTexts()
    {
        QFETCH(QString, locale);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        LoginScreen screen;
        QVERIFY(screen.start(locale));
        screen.session.service.on("POST", "/api/v1/auth/login", answer);
        screen.fill(QStringLiteral("jeanne@x.fr"), QStringLiteral("motdepasse"));
        // Nothing to say yet: no box shown (it is made when there is).
        const auto* before = screen.page->findChild<QWidget*>("loginErrorBox");
        QVERIFY(!before || !before->isVisibleTo(screen.page));
        screen.page->submit();
        QVERIFY(screen.settle());
        QVERIFY(screen.page->findChild<QWidget*>("loginErrorBox")->isVisibleTo(screen.page));
        QCOMPARE(screen.page->findChild<QLabel*>("loginErrorText")->text(), message);
        QVERIFY(!screen.page->isSecondFactorShown());
        QCOMPARE(screen.page->emailField()->text(), QStringLiteral("jeanne@x.fr"));
    }

    void opensWithTheErrorOfAFailedRestore()
    {
        LoginScreen screen;
        QVERIFY(screen.session.start());
        screen.session.store->setValue(SecureTokenStorage::appTokenKey, "app-secret");
        screen.session.service.on("POST", "/api/v1/auth/app-token/exchange",
            FakeResponse::json(403, QJsonObject{{"error", "access_policy_denied"}, {"message", "Réseau refusé"}}));
        AuthCubit cubit(*screen.session.repository);
        runTask(cubit.bootstrap());
        QVERIFY(cubit.is<AuthError>());
        LoginPage page(cubit, *screen.session.remote);
        QVERIFY(page.findChild<QWidget*>("loginErrorBox")->isVisibleTo(&page));
        QVERIFY(page.findChild<QLabel*>("loginErrorText")
                    ->text()
                    .startsWith(QStringLiteral("Accès refusé par la politique")));
        QVERIFY(!page.isSecondFactorShown());
    }

    // Back on the sign-in screen without a failure, by an expired session or by a
    // sign-out, the screen shows no error box: it belongs to a failed sign-in alone.
    void noErrorBoxWhenTheSessionEnds_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("session expired") << true;
        QTest::newRow("signed out") << false;
    }
    void noErrorBoxWhenTheSessionEnds()
    {
        QFETCH(bool, expired);
        LoginScreen screen;
        QVERIFY(screen.start());
        screen.session.service.on("POST", "/api/v1/auth/login", FakeResponse::data(loginAnswer()));
        screen.session.service.on("POST", "/api/v1/auth/logout", FakeResponse::data(QJsonObject{}));
        screen.fill(QStringLiteral("jeanne@x.fr"), QStringLiteral("secret-123"));
        screen.page->submit();
        QVERIFY(screen.settle());
        QVERIFY(screen.cubit->is<Authenticated>());

        if (expired)
            screen.cubit->sessionExpired();
        else
            runTask(screen.cubit->logout());
        QVERIFY(screen.cubit->is<Unauthenticated>());
        QCoreApplication::processEvents();
        const auto* box = screen.page->findChild<QWidget*>("loginErrorBox");
        QVERIFY(!box || !box->isVisibleTo(screen.page));
    }

    // A secrets service that hangs must neither hold the splash nor pass for "no session".
    void opensWithTheKeyringFailureWhenTheStoreDoesNotAnswer()
    {
        LoginScreen screen;
        QVERIFY(screen.session.start());
        screen.session.store->setValue(SecureTokenStorage::refreshTokenKey, "rt-1");
        screen.session.store->setCallTimeLimit(std::chrono::milliseconds(20));
        screen.session.store->hold();
        AuthCubit cubit(*screen.session.repository);
        QCoro::Task<> restoring = cubit.bootstrap();
        QVERIFY(waitUntil([&] { return restoring.isReady(); }));
        QVERIFY(cubit.is<AuthError>());
        LoginPage page(cubit, *screen.session.remote);
        QVERIFY(page.findChild<QWidget*>("loginErrorBox")->isVisibleTo(&page));
        auto* text = page.findChild<QLabel*>("loginErrorText");
        QCOMPARE(text->text(),
                 QStringLiteral("Le trousseau de clés du système ne répond pas : la session enregistrée n'a pas pu "
                                "être lue. Déverrouillez-le ou réessayez."));
        // Four lines in the centred form, in the wide and in the card layout: all of them
        // fit in the box, and the box is no taller than they are (fitted while hidden, at
        // the width of a label never laid out, it kept the height of a dozen lines).
        auto* box = page.findChild<QWidget*>("loginErrorBox");
        for (const int width : { 1440, 760 }) {
            page.resize(width, 900);
            page.show();
            // What the text needs, asked of a label with no minimum of its own.
            const auto needed = [&] {
                QLabel probe;
                probe.setFont(text->font());
                probe.setWordWrap(true);
                probe.setText(text->text());
                return probe.heightForWidth(text->width());
            };
            const auto fitted = [&] {
                return text->height() >= needed() && text->height() <= needed() + 2 && box->height() <= needed() + 2 * 10 + 2;
            };
            QVERIFY2(waitUntil(fitted),
                qPrintable(QStringLiteral("at width %1: text %2 for %3 needed, box %4")
                               .arg(width)
                               .arg(text->height())
                               .arg(needed())
                               .arg(box->height())));
            QVERIFY(needed() > 2 * text->fontMetrics().lineSpacing());
            QVERIFY(text->alignment() & Qt::AlignTop);
        }
        screen.session.store->release();
        QCOMPARE(screen.session.stored(SecureTokenStorage::refreshTokenKey), QStringLiteral("rt-1"));
    }

    // The texts under the fields show whole inside their field, in both layouts; the
    // form keeps its width when they appear; typing goes to the e-mail field at once.
    void fieldTextsShowInsideTheirFields_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1440") << 1440;
        QTest::newRow("1000") << 1000;
        QTest::newRow("760") << 760;
    }
    void fieldTextsShowInsideTheirFields()
    {
        QFETCH(int, width);
        LoginScreen screen;
        QVERIFY(screen.start());
        screen.window->resize(width, 700);
        screen.page->resize(width, 700);
        screen.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get()));
        QVERIFY(waitUntil([&] { return screen.page->emailField()->lineEdit()->hasFocus(); }));
        const int formWidth = screen.page->emailField()->width();

        const auto shownWhole = [](AppTextField* field) {
            auto* text = field->findChild<QLabel*>("supportingText");
            return text->isVisibleTo(field) && field->rect().contains(text->geometry());
        };
        screen.fill(QStringLiteral("jeanne.martin@"), QString());
        screen.page->submit();
        QVERIFY(waitUntil([&] {
            return shownWhole(screen.page->emailField()) && shownWhole(screen.page->passwordField());
        }));
        QCOMPARE(supportingText(screen.page->emailField()), QStringLiteral("Format email invalide"));
        QCOMPARE(screen.page->emailField()->width(), formWidth);

        screen.session.service.on("POST", "/api/v1/auth/login", FakeResponse::error(401, "MFA requis", "mfa_required"));
        screen.fill(QStringLiteral("jeanne@x.fr"), QStringLiteral("secret-123"));
        screen.page->submit();
        QVERIFY(screen.settle());
        QVERIFY(screen.page->isSecondFactorShown());
        QVERIFY(waitUntil([&] { return shownWhole(codeField(screen)); }));
        auto* errorText = screen.page->findChild<QLabel*>("loginErrorText");
        QVERIFY(waitUntil([&] { return errorText->height() >= errorText->heightForWidth(errorText->width()); }));
        QCOMPARE(screen.page->emailField()->width(), formWidth);
    }

    // The page is built for the wide layout and placed at its first resize: first shown
    // narrow, the form must be on the card; widened, in the right half again.
    void firstShownAtItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("wide") << 1000 << true;
        QTest::newRow("narrow") << 800 << false;
    }
    void firstShownAtItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        LoginScreen screen;
        QVERIFY(screen.start(QStringLiteral("fr"), QSize(width, 700)));
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        auto* brandPane = screen.page->findChild<QWidget*>("brandPane");
        const auto placed = [&](bool expectWide) {
            // The card is made the first time the page is narrow.
            auto* card = screen.page->findChild<AppCard*>();
            QVERIFY(card || expectWide);
            QCOMPARE(screen.page->isWideLayout(), expectWide);
            QCOMPARE(brandPane->isVisible(), expectWide);
            QCOMPARE(card && card->isVisible(), !expectWide);
            QCOMPARE(card && card->isAncestorOf(screen.page->emailField()), !expectWide);
            QVERIFY(screen.page->emailField()->isVisible());
            // Laid out at once, at the page's width: the field lies whole inside the page.
            const QRect field(screen.page->emailField()->mapTo(screen.page, QPoint(0, 0)),
                screen.page->emailField()->size());
            QVERIFY(screen.page->rect().contains(field));
            QVERIFY(field.width() > 200);
        };
        placed(wide);
        screen.page->resize(wide ? 800 : 1000, 700);
        placed(!wide);
    }

    void layoutFollowsTheWidth()
    {
        LoginScreen screen;
        QVERIFY(screen.start());
        screen.page->resize(900, 700);
        QVERIFY(screen.page->isWideLayout());
        QVERIFY(screen.page->findChild<QWidget*>("brandPane")->isVisibleTo(screen.page));
        screen.page->resize(899, 700);
        QVERIFY(!screen.page->isWideLayout());
        QVERIFY(!screen.page->findChild<QWidget*>("brandPane")->isVisibleTo(screen.page));
        QVERIFY(screen.page->emailField()->isVisibleTo(screen.page));
    }

    // A window made shorter than its minimum size (a desktop that lets it be) must not
    // squeeze the brand column's parts over one another: its lines give way, then the
    // column, and they come back when there is room again.
    void shortPaneKeepsTheBrandColumnApart_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("columnShown");
        QTest::addColumn<bool>("linesShown");
        QTest::newRow("room for all") << 700 << true << true;
        QTest::newRow("no room for the lines") << 330 << true << false;
        QTest::newRow("no room for the column") << 200 << false << false;
    }
    void shortPaneKeepsTheBrandColumnApart()
    {
        QFETCH(int, height);
        QFETCH(bool, columnShown);
        QFETCH(bool, linesShown);
        LoginScreen screen;
        QVERIFY(screen.start());
        QVERIFY(QTest::qWaitForWindowExposed(screen.window.get()));
        for (const int step : { height, 700, height }) {
            screen.window->resize(1000, step);
            screen.page->resize(1000, step);
            QCoreApplication::processEvents();
            auto* column = screen.page->findChild<QWidget*>("brandColumn");
            QVERIFY(column);
            const bool shown = step == 700 || columnShown;
            QCOMPARE(column->isVisible(), shown);
            QStringList texts;
            QList<QRect> parts;
            for (QWidget* part : column->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!part->isVisible())
                    continue;
                parts << part->geometry();
                if (auto* label = qobject_cast<QLabel*>(part))
                    texts << label->text();
            }
            if (!shown)
                continue;
            QCOMPARE(texts.contains(QStringLiteral("Korvane")), true);
            QCOMPARE(parts.size(), (step == 700 || linesShown) ? 6 : 3); // mark, name, tagline (, three lines)
            // Whole, one under the other, inside the pane.
            std::sort(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
            for (qsizetype i = 1; i < parts.size(); ++i)
                QVERIFY2(parts[i - 1].bottom() < parts[i].top(), qPrintable(QStringLiteral("overlap at %1").arg(step)));
            const QRect placed(column->mapTo(screen.page, QPoint(0, 0)), column->size());
            QVERIFY(QRect(0, 0, 500, step).contains(placed));
        }
    }

    // Both pictures are read with their formats named (nothing guessed): each must still
    // come out whole, the backdrop at half its size.
    void brandPicturesLoad()
    {
        QCOMPARE(brand::logo().size(), QSize(256, 256));
        QCOMPARE(brand::background().size(), QSize(800, 600));
    }

    // The pictures ship as their pixels, made from the picture files: a picture changed
    // without its pixels made again (scripts/brand-pixels/make) would show the old one.
    void storedPixelsAreThePictureFiles()
    {
        QImageReader backdrop(QStringLiteral(":/assets/bg.jpg"));
        backdrop.setScaledSize(backdrop.size() / 2);
        const QImage decoded = backdrop.read();
        QVERIFY2(!decoded.isNull(), qPrintable(backdrop.errorString()));
        QCOMPARE(brand::backgroundImage().format(), QImage::Format_RGB32);
        QVERIFY(brand::backgroundImage() == decoded.convertToFormat(QImage::Format_RGB32));

        const QImage logo(QStringLiteral(":/assets/logo/korvane.png"));
        QVERIFY(!logo.isNull());
        QVERIFY(brand::logo().toImage() == logo.convertToFormat(QImage::Format_ARGB32_Premultiplied));

        // Painted straight from the resources: stored uncompressed, neither copied nor
        // decoded (the pixels follow the 20-byte header).
        const QResource stored(QStringLiteral(":/assets/pixels/bg.kvpx"));
        QVERIFY(stored.isValid());
        QCOMPARE(stored.compressionAlgorithm(), QResource::NoCompression);
        QCOMPARE(brand::backgroundImage().constBits(), stored.data() + 20);
    }

    // The brand pane of a window at the size it opens with is drawn from stored pixels:
    // they must be what painting the picture gives at that size (made again by
    // scripts/brand-pixels/make when the picture or its painting changes), and that pane
    // must have their size, or the window would pay for the smoothing again.
    void storedBrandPaneIsThePaintedPicture()
    {
        const QImage stored = brand::paintedBackdrop();
        QVERIFY(!stored.isNull());
        QImage painted(stored.size(), QImage::Format_RGB32);
        painted.fill(Qt::magenta);
        {
            QPainter painter(&painted);
            brand::paintBackdrop(painter, painted.rect(), brand::backgroundImage());
        }
        QVERIFY(painted == stored);

        LoginScreen screen;
        QVERIFY(screen.start(QStringLiteral("fr"), DesktopWindowController::normalSize));
        auto* pane = screen.page->findChild<BrandBackdrop*>("brandPane");
        QVERIFY(pane);
        QCOMPARE(pane->size(), stored.size());
        QImage shown(stored.size(), QImage::Format_RGB32);
        shown.fill(Qt::magenta);
        pane->render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // With the brand column's stored pixels over it where this system's fonts painted
        // them (the application's test holds those to the column's widgets).
        QImage withColumn = stored.copy();
        if (pane->hasStoredOverlay()) {
            QPainter painter(&withColumn);
            painter.drawImage(brand::paintedColumn().at, brand::paintedColumn().pixels);
        }
        QVERIFY(shown == withColumn);

        // Another size is painted from the picture, every pixel. (The column's widgets,
        // made at the pane's first other size, lay the page out again, which gives the
        // pane back its place: it is sized again once they are there.)
        pane->resize(500, 700);
        QCoreApplication::processEvents();
        pane->resize(500, 700);
        QImage other(500, 700, QImage::Format_RGB32);
        other.fill(Qt::magenta);
        pane->render(&other, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        QImage expected(500, 700, QImage::Format_RGB32);
        expected.fill(Qt::green);
        {
            QPainter painter(&expected);
            brand::paintBackdrop(painter, expected.rect(), brand::backgroundImage());
        }
        QVERIFY(other == expected);
    }

    // The window's first exposure paints before posted layout requests are handled: a
    // switch between the layouts must place its widgets at once, or that frame shows the
    // form across the whole page without the brand pane (and the reverse).
    void layoutSwitchPlacesWidgetsAtOnce()
    {
        LoginScreen screen;
        QVERIFY(screen.start());
        auto* brandPane = screen.page->findChild<QWidget*>("brandPane");
        auto* scroll = screen.page->findChild<QScrollArea*>();
        QVERIFY(scroll);
        screen.page->resize(899, 700);
        QCoreApplication::processEvents();
        screen.page->resize(1000, 700);
        QVERIFY(brandPane->isVisible());
        QCOMPARE(brandPane->geometry(), QRect(0, 0, 500, 700));
        QCOMPARE(scroll->geometry(), QRect(500, 0, 500, 700));
        screen.page->resize(899, 700);
        QVERIFY(!brandPane->isVisible());
        QCOMPARE(scroll->geometry(), QRect(0, 0, 899, 700));
    }

    void passwordEyeTooltip()
    {
        LoginScreen screen;
        QVERIFY(screen.start());
        AppTextField* password = screen.page->passwordField();
        QVERIFY(password->isTextHidden());
        QCOMPARE(password->suffixButton()->toolTip(), QStringLiteral("Afficher le mot de passe"));
        password->suffixButton()->click();
        QVERIFY(!password->isTextHidden());
        QCOMPARE(password->suffixButton()->toolTip(), QStringLiteral("Masquer le mot de passe"));
    }

    void forgotPasswordDialog()
    {
        LoginScreen screen;
        QVERIFY(screen.start());
        screen.session.service.onSequence("POST", "/api/v1/auth/forgot-password",
            {FakeResponse::json(422, QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", ""}}}}}), FakeResponse::noContent()});
        // The dialog's field takes the keyboard focus of an active window, as the user has it.
        screen.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.window.get()));
        AppDialog* dialog = openForgotPasswordDialog(screen.page, *screen.session.remote, QString());
        auto* form = dialog->findChild<ForgotPasswordForm*>();
        QVERIFY(form);
        QVERIFY(waitUntil([&] { return form->emailField()->editor()->hasFocus(); }));
        runTask(form->submit());
        QCOMPARE(supportingText(form->emailField()), QStringLiteral("Email obligatoire"));
        QVERIFY(screen.session.service.requests().isEmpty());

        form->emailField()->setText(QStringLiteral(" jeanne@x.fr "));
        runTask(form->submit());
        // A failure without a message gets the dialog's own text.
        QCOMPARE(form->findChild<QLabel*>("forgotPasswordError")->text(),
            QStringLiteral("Impossible d'envoyer la demande pour le moment."));
        QVERIFY(form->findChild<QLabel*>("forgotPasswordError")->isVisibleTo(form));
        QVERIFY(!form->findChild<QLabel*>("forgotPasswordSent")->isVisibleTo(form));
        // Disabled while it was sent, the field has the focus back to be corrected.
        QVERIFY(waitUntil([&] { return form->emailField()->editor()->hasFocus(); }));

        runTask(form->submit());
        QVERIFY(form->findChild<QLabel*>("forgotPasswordSent")->isVisibleTo(form));
        QCOMPARE(screen.session.service.lastRequest().jsonObject(), QJsonObject({{"email", "jeanne@x.fr"}}));
        dialog->dismiss();
    }

    // The application's splash takes over from the one its first frame painted: its ring
    // turns on from where that one was, not from the top.
    void splashTakingOverKeepsTheTurn()
    {
        SplashPage first;
        first.resize(400, 300);
        first.show();
        auto* firstTurn = first.findChild<QVariantAnimation*>();
        QVERIFY(firstTurn);
        QCOMPARE(firstTurn->state(), QAbstractAnimation::Running);
        QTest::qWait(450);
        SplashPage second;
        second.resize(400, 300);
        second.show();
        auto* secondTurn = second.findChild<QVariantAnimation*>();
        QVERIFY(secondTurn);
        const int period = firstTurn->duration();
        const int gap = std::abs(firstTurn->currentLoopTime() - secondTurn->currentLoopTime()) % period;
        QVERIFY2(std::min(gap, period - gap) < 120, qPrintable(QString::number(gap)));
    }

    void splashHasNoControls()
    {
        SplashPage splash;
        splash.resize(800, 600);
        splash.show();
        QVERIFY(splash.findChildren<QAbstractButton*>().isEmpty());
        QVERIFY(splash.findChildren<QLineEdit*>().isEmpty());
    }
};

KORVANE_TEST(LoginPageTest)

#include "login_page_test.moc"
