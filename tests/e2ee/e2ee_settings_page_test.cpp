/*
 * Drives the keys page as a user would, with mouse clicks, and checks the texts, buttons, dialogs
 * and requests that follow. A test starts E2eePageFixture with a tier, prepares the fake registry
 * and private key store, opens the page and waits for its content. The page works asynchronously,
 * so results are polled with waitUntil(), and the helpers look the widgets up again at each call
 * because the content can be replaced in between.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/theme/app_theme.h"
#include "e2ee_page_fixture.h"
#include "error_views/app_error_state_view.h"
#include "features/e2ee/presentation/e2ee_key_row.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

QWidget* keysContent(const E2eeSettingsPage* page)
{
    // Gives null when the page has no such stack, so a wait can poll from the moment the page is
    // opened.
    auto* stack = page->findChild<QStackedLayout*>(QStringLiteral("keysContent"));
    return stack ? stack->currentWidget() : nullptr;
}

QList<E2eeKeyRow*> keyRows(const E2eeSettingsPage* page)
{
    QWidget* content = keysContent(page);
    return content ? content->findChildren<E2eeKeyRow*>() : QList<E2eeKeyRow*> {};
}

AppButton* newKeyButton(const E2eeSettingsPage* page)
{
    return page->findChild<AppButton*>(QStringLiteral("newKeyButton"));
}

bool busyShown(const E2eeSettingsPage* page)
{
    // The overlay must exist. listed() asks for it only once the expected number of rows has been
    // found.
    return page->findChild<QWidget*>(QStringLiteral("busyOverlay"))->isVisible();
}

AppDialog* openDialog(const QWidget* window)
{
    for (AppDialog* dialog : window->findChildren<AppDialog*>()) {
        // A dialog that is still a child of the window but no longer visible counts as closed.
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QString labelText(const QWidget* parent, const char* name)
{
    const auto* label = parent->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

bool listed(const E2eeSettingsPage* page, int rows)
{
    // Rows alone are not enough: they can be on screen while an operation is still running under
    // the overlay.
    return keyRows(page).size() == rows && !busyShown(page);
}

QString localDay(const char* iso)
{
    // The rows show the day in local time, so the expected day must be converted as well:
    // 2026-03-07T10:15Z is already 2026-03-08 in a zone 14 hours ahead of UTC.
    return QDateTime::fromString(QLatin1String(iso), Qt::ISODate).toLocalTime().toString("yyyy-MM-dd");
}

} // namespace

class E2eeSettingsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only a business tier opens the keys; anyone else sees the reserved screen and the
    // service is asked nothing.
    void businessTiersOnly_data()
    {
        QTest::addColumn<std::optional<QString>>("tier");
        QTest::addColumn<bool>("keysShown");
        QTest::newRow("PRO") << std::optional<QString>("PRO") << false;
        QTest::newRow("LIBRE") << std::optional<QString>("LIBRE") << false;
        // The tier is matched with its case: "business" is refused where "BUSINESS" is accepted.
        QTest::newRow("lower-case business") << std::optional<QString>("business") << false;
        // Without a tier the repository restores no session at all.
        QTest::newRow("signed out") << std::optional<QString>() << false;
        QTest::newRow("BUSINESS") << std::optional<QString>("BUSINESS") << true;
        QTest::newRow("ZENTHAR") << std::optional<QString>("ZENTHAR") << true;
        QTest::newRow("QUORELLE") << std::optional<QString>("QUORELLE") << true;
    }
    void businessTiersOnly()
    {
        QFETCH(std::optional<QString>, tier);
        QFETCH(bool, keysShown);
        E2eePageFixture f;
        QVERIFY(f.start(tier));
        // Added for every row, so a reserved screen cannot be explained by an empty registry.
        f.keys.registry.add(keyJson("ab12", "Bureau"));
        f.open(/*canGoBack=*/true);

        if (keysShown) {
            QVERIFY(waitUntil([&] { return listed(f.page, 1); }));
            QCOMPARE(labelText(f.page, "topBarTitle"), QStringLiteral("Clés E2EE"));
            QCOMPARE(f.holdersMade, 1);
        } else {
            QWidget* reserved = f.page->findChild<QWidget*>(QStringLiteral("reservedScreen"));
            // Checked without a wait: the reserved screen has to be there as soon as open()
            // returns, with no keys shown first.
            QVERIFY(reserved && reserved->isVisible());
            QCOMPARE(labelText(reserved, "topBarTitle"), QStringLiteral("Chiffrement E2EE"));
            QCOMPARE(reserved->findChild<EmptyState*>()->glyph(), AppIconGlyph::Lock);
            QCOMPARE(labelText(reserved, "emptyTitle"), QStringLiteral("Réservé aux tenants Business"));
            QCOMPARE(labelText(reserved, "emptySubtitle"),
                QStringLiteral("Le chiffrement de bout-en-bout est inclus dans les offres Business et Quorelle."));
            QCOMPARE(f.holdersMade, 0);
            // The session comes from the fixture's own repository and sends nothing to this
            // service, so any request here would come from the keys.
            QVERIFY(f.keys.service.requests().isEmpty());
        }
        // Both screens have the back button, and both must call the same goBack.
        QTest::mouseClick(f.page->findChild<AppIconButton*>(QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(f.backs, 1);
    }

    // Signing out while the keys are shown puts the reserved screen in their place.
    void followsTheSession()
    {
        E2eePageFixture f;
        QVERIFY(f.start(QStringLiteral("BUSINESS")));
        f.open();
        // An absence of rows would also hold before there is any content, so the wait asks for the
        // empty view by its name.
        QVERIFY(waitUntil([&] {
            return keyRows(f.page).isEmpty() && keysContent(f.page) && keysContent(f.page)->objectName() == "keysEmpty";
        }));
        // open() was called without canGoBack, so goBack is unset and the page must not have the
        // button at all.
        QVERIFY(!f.page->findChild<AppIconButton*>(QStringLiteral("backButton")));
        runTask(f.session.logout());
        QVERIFY(waitUntil([&] { return f.page->findChild<QWidget*>(QStringLiteral("reservedScreen")) != nullptr; }));
        // findChild() also finds hidden widgets, so this waits until the keys screen has really
        // left the page.
        QVERIFY(waitUntil([&] { return !f.page->findChild<QWidget*>(QStringLiteral("keysScreen")); }));
    }

    // Title, subtitle, icon and revoke action of each kind of key, in the service's order.
    void rowsShowEachKey()
    {
        E2eePageFixture f;
        QVERIFY(f.start(QStringLiteral("BUSINESS")));
        f.keys.registry.add(keyJson("ab12", "Bureau"));
        f.keys.registry.add(keyJson("0123456789abcdef0123456789"));
        // A key without a fingerprint is still listed, but it has nothing to be revoked by.
        f.keys.registry.add(QJsonObject { { "algorithm", "ed25519" }, { "createdAt", "2026-03-07T10:15:00Z" } });
        QJsonObject revoked = keyJson("cd34", "Ancien", "2026-04-01T08:00:00Z");
        revoked.insert("algorithm", "RSA");
        f.keys.registry.add(revoked);
        f.open();
        QVERIFY(waitUntil([&] { return listed(f.page, 4); }));

        const QString day = localDay("2026-03-07T10:15:00Z");
        const QList<E2eeKeyRow*> rows = keyRows(f.page);
        // The label is the title when there is one. Otherwise it is the first 16 characters of the
        // fingerprint and an ellipsis, so the 26-character one is cut after "f" and an empty one
        // leaves the ellipsis alone.
        const QStringList titles { "Bureau", "0123456789abcdef…", "…", "Ancien" };
        const QStringList subtitles { "X25519 (ECDH) • cree le " + day, "X25519 (ECDH) • cree le " + day,
            "unknown • cree le " + day, "RSA-2048 • cree le " + day + " • REVOQUEE" };
        // The third key has no fingerprint and the fourth is already revoked, so neither gets a
        // button.
        const QList<bool> revocable { true, true, false, false };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(labelText(rows.at(i), "tileTitle"), titles.at(i));
            QCOMPARE(labelText(rows.at(i), "tileSubtitle"), subtitles.at(i));
            QCOMPARE(rows.at(i)->revokeButton() != nullptr, revocable.at(i));
        }
        // The expected colours are read from each row's own theme, so the check holds whichever
        // theme is in force.
        QCOMPARE(rows.at(0)->iconColor(), AppTheme::of(rows.at(0)).colors().primary);
        QCOMPARE(rows.at(3)->iconColor(), AppTheme::of(rows.at(3)).colors().outline);
        QCOMPARE(rows.at(0)->revokeButton()->toolTip(), QStringLiteral("Révoquer"));
    }

    // From the empty list, through the dialog (its field focused) with an empty label, to
    // one new key; the button stays disabled while the key is made, so pressing it again
    // does nothing.
    void creatingAKeyFromTheDialog()
    {
        E2eePageFixture f;
        QVERIFY(f.start(QStringLiteral("QUORELLE")));
        f.open();
        QVERIFY(waitUntil([&] { return keysContent(f.page) && keysContent(f.page)->objectName() == "keysEmpty"; }));
        QCOMPARE(labelText(keysContent(f.page), "emptyTitle"), QStringLiteral("Aucune cle declaree"));
        QCOMPARE(labelText(keysContent(f.page), "emptySubtitle"),
            QStringLiteral("Generez votre premiere paire X25519 pour recevoir des fichiers chiffres."));
        AppButton* newKey = newKeyButton(f.page);
        QVERIFY(newKey->isEnabled());

        QTest::mouseClick(newKey, Qt::LeftButton);
        // Looked up without a wait: the dialog opens within the click and does not block it. It is
        // searched for in the window, not in the page.
        AppDialog* dialog = openDialog(f.window.get());
        QVERIFY(dialog);
        auto* field = dialog->findChild<AppTextField*>(QStringLiteral("keyLabelField"));
        // The window's own focus widget is set even when the window is not the active one, which a
        // test run cannot count on.
        QCOMPARE(f.window->focusWidget(), field->editor());
        // Spaces count as no label, which the posted body confirms at the end.
        field->setText(QStringLiteral("   "));
        // Must come before the confirming click: with the store held, the creation cannot finish
        // until release(), so the busy state can be observed.
        f.keys.store->hold();
        QTest::mouseClick(dialog->actions().at(1), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return busyShown(f.page); }));
        QVERIFY(!newKey->isEnabled());
        QTest::mouseClick(newKey, Qt::LeftButton);
        QVERIFY(!openDialog(f.window.get()));

        f.keys.store->release();
        QVERIFY(waitUntil([&] { return listed(f.page, 1); }));
        QVERIFY(newKey->isEnabled());
        const QList<RecordedRequest> posts = f.keys.service.requestsTo("POST", FakeE2eeKeys::keysPath);
        // Counted over the whole test, so a second creation started by the extra click would show
        // here.
        QCOMPARE(posts.size(), 1);
        QVERIFY(!posts.at(0).jsonObject().contains("label"));
        QCOMPARE(f.keys.store->keys().size(), 1);
    }

    // A click beside the revocation dialog revokes nothing; "Révoquer" revokes the key
    // and removes its private half.
    void revokingAKey()
    {
        E2eePageFixture f;
        QVERIFY(f.start(QStringLiteral("BUSINESS")));
        f.keys.registry.add(keyJson("ab12", "Bureau"));
        // Gives the key a private half, so that its removal can be seen at the end.
        f.keys.store->setValue(KeypairService::privateKeyEntry("ab12"), "secret");
        f.open();
        QVERIFY(waitUntil([&] { return listed(f.page, 1); }));

        QTest::mouseClick(keyRows(f.page).at(0)->revokeButton(), Qt::LeftButton);
        AppDialog* dialog = openDialog(f.window.get());
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, "dialogTitle"), QStringLiteral("Revoquer cette cle ?"));
        // The dialog widget reaches beyond its visible panel, and a point this close to its corner
        // falls beside the panel.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        // Wait for the first dialog to go, or the next openDialog() could return it instead of the
        // new one.
        QVERIFY(waitUntil([&] { return !openDialog(f.window.get()); }));

        // The row is looked up again and not kept from before, as the list may have rebuilt its
        // rows.
        QTest::mouseClick(keyRows(f.page).at(0)->revokeButton(), Qt::LeftButton);
        dialog = openDialog(f.window.get());
        QVERIFY(dialog);
        auto* confirm = qobject_cast<AppButton*>(dialog->actions().at(1));
        QCOMPARE(confirm->label(), QStringLiteral("Révoquer"));
        // Taken just before confirming: neither the dismissed dialog nor the opening of this one
        // has sent anything.
        QCOMPARE(f.keys.requests("DELETE", FakeE2eeKeys::keyPath), 0);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // A revoked key stays in the list, so the sign of success is a row that has lost its
        // button, not a missing row.
        QVERIFY(waitUntil([&] { return listed(f.page, 1) && !keyRows(f.page).at(0)->revokeButton(); }));
        QCOMPARE(f.keys.requests("DELETE", FakeE2eeKeys::keyPath), 1);
        QVERIFY(!f.keys.store->value(KeypairService::privateKeyEntry("ab12")));
    }

    // A failure shows the error view in place of the list, never a lasting spinner or
    // overlay, and its retry brings the list back.
    void failuresShowTheErrorViewWithRetry()
    {
        E2eePageFixture f;
        QVERIFY(f.start(QStringLiteral("BUSINESS")));
        f.keys.registry.add(keyJson("ab12", "Bureau"));
        // Only the deletion of the local private half fails. The service itself accepts the
        // revocation.
        f.keys.store->setFailDeletes(true);
        f.open();
        QVERIFY(waitUntil([&] { return listed(f.page, 1); }));

        // Both warnings must be announced before the click. QTest also fails the test if an
        // announced message never comes, so these lines check the logging too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("delete FAILED"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Echec de l'operation sur les cles"));
        QTest::mouseClick(keyRows(f.page).at(0)->revokeButton(), Qt::LeftButton);
        QTest::mouseClick(openDialog(f.window.get())->actions().at(1), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return qobject_cast<AppErrorStateView*>(keysContent(f.page)) != nullptr; }));
        QVERIFY(!busyShown(f.page));
        QVERIFY(newKeyButton(f.page)->isEnabled());

        auto* retry = keysContent(f.page)->findChild<QAbstractButton*>(QStringLiteral("korvaneTonalButton"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return listed(f.page, 1); }));
        // The key comes back as revoked: the service had carried out the DELETE before the store
        // refused, and the failure did not undo it.
        QVERIFY(keyRows(f.page).at(0)->key().isRevoked());
    }
};

KORVANE_TEST(E2eeSettingsPageTest)

#include "e2ee_settings_page_test.moc"
