// Shows the account security page over the loopback fake service, in the light or dark
// theme: `--scene page` (second factor off, three sessions), `--scene enrollment` (the
// enrolment panel with a refused code), `--scene codes` (the recovery codes just issued),
// `--scene enabled` (second factor on, few codes left), `--scene error` (nothing loads).
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/plain_text_policy.h"
#include "features/security/presentation/security_page.h"
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "security/account_fixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

using korvane::test::FakeAccountService;
using korvane::test::FakeResponse;

// Fills the fields of the fake account that the page is served from. The three sessions are told
// apart later only by their place in the array: 0 is the current one, 1 the phone, 2 the office
// machine, so inserting or reordering entries here means changing the indexes used below.
void serveAccount(FakeAccountService& account)
{
    account.profile = QJsonObject { { "userId", "u-1" }, { "locale", "fr" }, { "timezone", "Europe/Paris" },
        { "phone", "+33 6 12 34 56 78" }, { "avatarUrl", "https://cdn.exemple.fr/avatars/jeanne.png" },
        { "bio", "Responsable de la communication chez Atelier Lumière. Disponible du lundi au jeudi." } };
    // The office name carries real tags: a label that interpreted rich text would show "Nord" in
    // bold, while one in plain text shows the tags themselves.
    account.sessions = QJsonArray {
        FakeAccountService::sessionJson("s-me", {}, "Korvane/0.1.0", "2025-03-14T11:58:00Z", true),
        FakeAccountService::sessionJson("s-phone", {},
            "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/121.0 Mobile "
            "Safari/537.36",
            "2025-03-13T18:42:00Z"),
        FakeAccountService::sessionJson(
            "s-office", "Poste du bureau — salle de réunion <b>Nord</b>", {}, "2025-02-27T08:15:00Z"),
    };
    // QJsonArray::at and toObject give a copy, so the additions reach the account only through the
    // replace() that follows them. The current session gets neither an address nor an expiry date.
    QJsonObject office = account.sessions.at(2).toObject();
    office.insert("ip_address", "192.0.2.44");
    office.insert("expires_at", "2025-04-12T08:15:00Z");
    account.sessions.replace(2, office);
    QJsonObject phone = account.sessions.at(1).toObject();
    phone.insert("ip_address", "198.51.100.7");
    account.sessions.replace(1, phone);
}

// Clicks the named button once it exists and is enabled, then runs `then`.
void clickWhenReady(QWidget* root, const QString& name, std::function<void()> then = {})
{
    // The timer belongs to `root`, so the polling ends with it. A button that never becomes ready
    // is simply looked for again, without an error or a time limit.
    auto* poll = new QTimer(root);
    QObject::connect(poll, &QTimer::timeout, root, [root, name, poll, then] {
        auto* button = root->findChild<korvane::AppButton*>(name);
        if (!button || !button->isEnabled() || !button->isVisible())
            return;
        // deleteLater and not delete: this lambda runs inside the timer's own signal, and deleting
        // the timer here would destroy the captures, `then` included, that the next lines still
        // use.
        poll->deleteLater();
        button->click();
        // Runs as soon as click() returns, without waiting for a request or a panel the click may
        // have started.
        if (then)
            then();
    });
    poll->start(50);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("page, enrollment, codes, enabled or error"), QStringLiteral("page"), 1440);
    const QCommandLineOption scrollOption(
        QStringLiteral("scroll"), QStringLiteral("scroll down by pixels"), QStringLiteral("px"), QStringLiteral("0"));
    commandLine.addOption(scrollOption);
    commandLine.process(app);

    korvane::PlainTextPolicy::install(app);
    const QString scene = commandLine.scene();

    korvane::test::AccountFixture fixture;
    // qFatal ends the process, so the scene is never shown without its service.
    if (!fixture.start())
        qFatal("the loopback service could not start");
    serveAccount(*fixture.account);
    // Both scenes share the low count of two codes, but only "enabled" turns the second factor on;
    // "codes" has to begin with it off, since it goes through the enrolment.
    if (scene == QLatin1String("enabled") || scene == QLatin1String("codes")) {
        fixture.account->mfaEnabled = scene == QLatin1String("enabled");
        fixture.account->recoveryRemaining = 2;
        fixture.account->recoveryLow = true;
    }
    // Three distinct failures, a 503, a connection cut without an answer and a 500, set before the
    // page exists so that none of its requests can get ahead of them.
    if (scene == QLatin1String("error")) {
        fixture.service.on("GET", "/api/v1/sessions", FakeResponse::error(503, "indisponible"));
        fixture.service.on("GET", "/api/v1/auth/mfa/status", FakeResponse::dropConnection());
        fixture.service.on("GET", "/api/v1/profile/me", FakeResponse::error(500, "panne"));
    }

    // Declared after the fixture, hence destroyed before it: the page holds a reference to the
    // fixture's repository.
    QWidget window;
    korvane::AppL10n::provide(&window, QStringLiteral("fr"));
    window.setGeometry(0, 0, commandLine.width(), 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new korvane::SecurityPage(
        korvane::SecurityPageDependencies {
            .repository = *fixture.repository, .clock = fixture.clock, .onBack = [] {} },
        &window);
    layout->addWidget(page);
    window.show();

    if (scene == QLatin1String("enrollment")) {
        clickWhenReady(page, QStringLiteral("mfaActivateButton"), [page] {
            // The confirm button is pressed twice: once as soon as it is ready, with the field as
            // it stands, then again after "000000" is typed. The second press also goes through
            // the polling, in case the first has left the button disabled for a while.
            clickWhenReady(page, QStringLiteral("enrollmentConfirmButton"), [page] {
                if (auto* code = page->findChild<korvane::AppTextField*>(QStringLiteral("mfaCodeField")))
                    code->setText(QStringLiteral("000000"));
                clickWhenReady(page, QStringLiteral("enrollmentConfirmButton"));
            });
        });
    } else if (scene == QLatin1String("codes")) {
        fixture.account->mfaEnabled = false;
        clickWhenReady(page, QStringLiteral("mfaActivateButton"), [page, &fixture] {
            // The code is typed 300 ms after the activation click, in one attempt: if the field is
            // not there yet, it stays unfilled. Here the confirm button is pressed once, with the
            // code the fake account accepts.
            QTimer::singleShot(300, page, [page, &fixture] {
                if (auto* code = page->findChild<korvane::AppTextField*>(QStringLiteral("mfaCodeField")))
                    code->setText(fixture.account->acceptedCode);
                clickWhenReady(page, QStringLiteral("enrollmentConfirmButton"));
            });
        });
    }
    // toInt gives 0 for text that is not a number, so such a value, like a negative one, leaves
    // the page at the top.
    const int scroll = commandLine.value(scrollOption).toInt();
    if (scroll > 0) {
        // The sections grow as their answers arrive, so the scroll follows the range.
        if (auto* area = page->findChild<QScrollArea*>(QStringLiteral("securityScroll"))) {
            QScrollBar* bar = area->verticalScrollBar();
            // With `--scroll 600`, a first range of 250 puts the bar at 250, and a later one of
            // 900 brings it to 600. Each change of range sets the position again, even after a
            // scroll by hand.
            QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                [bar, scroll](int, int maximum) { bar->setValue(std::min(scroll, maximum)); });
        }
    }
    return app.exec();
}
