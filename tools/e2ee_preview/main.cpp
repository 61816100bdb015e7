// Shows the encryption keys page over the loopback fake service: a list of keys, none,
// a key being created, the creation or revocation dialog, a failed list, or the screen
// of a tier without the feature, in the light or dark theme.
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "e2ee/e2ee_page_fixture.h"
#include "features/e2ee/application/e2ee_keys_cubit.h"
#include "features/e2ee/presentation/e2ee_keys_body.h"
#include "preview_support/preview_command_line.h"

#include <QApplication>
#include <QTimer>

namespace {

using korvane::test::keyJson;

// Fills the registry with four keys that differ in what a row has to show: a named key, one with
// its own creation date, one given no name, and an older RSA key.
void seedKeys(korvane::test::FakeE2eeKeys& registry)
{
    registry.add(keyJson(QStringLiteral("9f2c41d07be35a8e61c09d4f2a7b3e58c6d1f09a4b2e7c35d8f16a0b9c4e2d71"),
        QStringLiteral("Poste du bureau")));
    QJsonObject laptop = keyJson(QStringLiteral("41aa07c3e9d25b6f80c13e7d9a5f2b4c6e8d0a1f3b5c7e9d2f4a6c8e0b1d3f5a"),
        QStringLiteral("Portable perso"));
    // insert() replaces a value already present, so this date wins over whatever keyJson() put
    // there.
    laptop.insert(QStringLiteral("createdAt"), QStringLiteral("2026-04-18T16:42:00Z"));
    registry.add(laptop);
    registry.add(keyJson(QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")));
    QJsonObject old = keyJson(QStringLiteral("c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00"),
        QStringLiteral("Ancienne tablette"), QStringLiteral("2026-02-10T08:00:00Z"));
    old.insert(QStringLiteral("algorithm"), QStringLiteral("RSA"));
    old.insert(QStringLiteral("createdAt"), QStringLiteral("2025-11-02T09:00:00Z"));
    registry.add(old);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("keys, empty, busy, new-key-dialog, revoke-dialog, error or reserved"), QStringLiteral("keys"),
        1440);
    commandLine.process(app);

    const QString scene = commandLine.scene();

    korvane::test::E2eePageFixture fixture;
    // The tier is an argument of start(), so it has to be picked before the fixture runs. Only
    // "reserved" uses PRO.
    const QString tier = scene == QLatin1String("reserved") ? QStringLiteral("PRO") : QStringLiteral("BUSINESS");
    if (!fixture.start(tier))
        qFatal("the loopback service could not start");
    // Every scene but "empty" gets the keys, even those where the page will not list them.
    if (scene != QLatin1String("empty"))
        seedKeys(fixture.keys.registry);
    // Registered after start() and before open(), so the page's first request for the list already
    // fails.
    if (scene == QLatin1String("error"))
        fixture.keys.service.on("GET", korvane::test::FakeE2eeKeys::keysPath,
            korvane::test::FakeResponse::error(503, QStringLiteral("Service de cles indisponible")));
    fixture.open(/*canGoBack=*/true, QSize(commandLine.width(), 900));
    fixture.window->move(0, 0);

    // Once the list is in, the scene's action.
    QTimer::singleShot(800, &app, [&] {
        // Scenes not named below, such as "keys" or "error", need no action and stay as they
        // loaded.
        auto* body = fixture.page->findChild<korvane::E2eeKeysBody*>();
        if (scene == QLatin1String("busy")) {
            // The store is held before the creation begins, so the creation stays unfinished and
            // the page remains busy.
            fixture.keys.store->hold();
            korvane::fireAndForget(
                body->cubit().generateAndRegister(QStringLiteral("Tablette")), QStringLiteral("creation"));
        } else if (scene == QLatin1String("new-key-dialog")) {
            // The dialogs are opened through the page's own buttons, found by object name, so the
            // list must be on screen by now.
            fixture.page->findChild<korvane::AppButton*>(QStringLiteral("newKeyButton"))->click();
        } else if (scene == QLatin1String("revoke-dialog")) {
            // With several keys listed, findChild() returns just one matching button, and the
            // dialog is for that key.
            fixture.page->findChild<korvane::AppIconButton*>(QStringLiteral("revokeButton"))->click();
        }
    });
    return app.exec();
}
