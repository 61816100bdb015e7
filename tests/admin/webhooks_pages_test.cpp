/*
 * Runs the webhooks page in a real window against the fake service and checks what a user sees,
 * types and gets back. A test stores hooks or sets answers first, then open() builds the page and
 * waits for its list; actions go through clicks and keys, or straight to onSelected with the
 * action's name. Answers and reloads arrive through the event loop, so their effects are awaited
 * with the QTRY macros, while plain checks cover what must hold at once. Tests about focus
 * activate the window first, because QApplication::focusWidget() is null without an active window.
 */
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "features/admin/application/webhook_deliveries_cubit.h"
#include "features/admin/application/webhooks_cubit.h"
#include "features/admin/presentation/admin_webhooks_page.h"
#include "features/admin/presentation/webhook_deliveries_sheet.h"
#include "features/admin/presentation/webhooks_widgets.h"
#include "l10n/app_l10n.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "webhooks_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QAbstractButton>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// Members of a derived struct are destroyed before those of its base, so the window and its page
// go before the datasource and the service that the page uses.
struct WebhooksPageFixture : WebhooksFixture {
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child. It dangles once the window is gone or a test has deleted
    // the page.
    AdminWebhooksPage* page = nullptr;

    // Needs a successful start(), since it dereferences remote. Hooks and answers meant for the
    // first display have to be in place before this call. Returns null when the list has not
    // loaded before the wait runs out, which is what happens if the list route answers with an
    // error.
    AdminWebhooksPage* open(const QString& locale = QStringLiteral("fr"))
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        AppL10n::provide(window.get(), locale);
        auto* layout = new QVBoxLayout(window.get());
        page = new AdminWebhooksPage(AdminWebhooksPageDependencies { *remote, {} }, window.get());
        layout->addWidget(page);
        window->show();
        if (!QTest::qWaitFor([this] { return page->cubit().is<WebhooksLoaded>(); }))
            return nullptr;
        return page;
    }

    // Polls because a dialog can open some turns of the loop after the action. The result of the
    // wait is dropped on purpose: found stays null on a timeout, and that is what the caller gets.
    // With two dialogs in the window it gives the first one found.
    AppDialog* dialog() const
    {
        AppDialog* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = window->findChild<AppDialog*>()) != nullptr; });
        return found;
    }

    static AppButton* button(QWidget* in, const QString& name)
    {
        return in->findChild<AppButton*>(name);
    }

    // The order follows the page's children, and the tests rely on it matching the order in which
    // hooks were added. Call it again after a reload instead of keeping the pointers, since the
    // rows may have been rebuilt.
    QList<QWidget*> rows() const { return page->findChildren<QWidget*>(QStringLiteral("webhookRow")); }

    // A missing label and an empty one both give an empty text, so a caller need not know whether
    // the page hides a line or leaves it out.
    static QString labelText(QWidget* row, const char* name)
    {
        auto* label = row->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
};

// The event name is read from a property of the box, since its text is the label, such as "Fichier
// envoyé" for v1.a. The result follows the order of the boxes, not that of the ticks.
QStringList checkedEvents(AppDialog* dialog)
{
    QStringList events;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>(QStringLiteral("webhookFormEvent"))) {
        if (box->isChecked())
            events.append(box->property("event").toString());
    }
    return events;
}

} // namespace

// The webhooks page, its dialogs and the delivery sheet, on real widgets over the fake
// service.
class WebhooksPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void datesAreLocalWithoutMilliseconds()
    {
        // TZ=Europe/Paris for this program: UTC+1 in March.
        const QDateTime utc(QDate(2026, 3, 4), QTime(14, 12, 9, 532), Qt::UTC);
        // The 532 milliseconds are cut, not rounded, which would give 15:12:10.
        QCOMPARE(webhookDateText(utc), QString("2026-03-04 15:12:09"));
    }

    void rowsShowHealthAsPlainText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("failureLines");
        // One expected line for each of the three hooks, with 0, 1 and 3 failures: nothing, the
        // singular and the plural.
        QTest::newRow("fr") << "fr" << QStringList { "", "1 échec consécutif", "3 échecs consécutifs" };
        QTest::newRow("en") << "en" << QStringList { "", "1 consecutive failure", "3 consecutive failures" };
    }

    void rowsShowHealthAsPlainText()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, failureLines);
        WebhooksPageFixture f;
        QVERIFY(f.start());
        // The first hook is healthy and has markup in its name, which must be shown as typed. The
        // second has a single failure, and the third is disabled with the time it happened.
        f.webhooks->addHook("<b>CRM</b>", "https://crm", { "a", "b" }, true, { { "lastSuccessAt", "2026-03-04T14:12:09.532Z" } });
        f.webhooks->addHook("Archive", "https://a", { "a" }, true, { { "consecutiveFailures", 1 } });
        f.webhooks->addHook("SIEM", "https://s", { "a" }, false,
            { { "consecutiveFailures", 3 }, { "disabledAt", "2026-03-05T06:30:00Z" } });
        QVERIFY(f.open(locale));
        const QList<QWidget*> rows = f.rows();
        QCOMPARE(rows.size(), 3);
        auto* name = rows.at(0)->findChild<QLabel*>("webhookRowName");
        QCOMPARE(name->text(), QString("<b>CRM</b>"));
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(f.labelText(rows.at(0), "webhookRowEvents"), QString("2 events"));
        // The word stays " events", in English, whatever the count and the language.
        QCOMPARE(f.labelText(rows.at(1), "webhookRowEvents"), QString("1 events"));
        // 14:12:09.532 UTC is 15:12:09 in Paris in March; the prefix is the part that follows the
        // locale.
        QCOMPARE(f.labelText(rows.at(0), "webhookRowLastSuccess"),
            (locale == "fr" ? QString("Dernier succès : ") : QString("Last success: ")) + "2026-03-04 15:12:09");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.labelText(rows.at(i), "webhookRowFailures"), failureLines.at(i));
        // Half past six UTC becomes 07:30 local time.
        QCOMPARE(f.labelText(rows.at(2), "webhookRowAutoDisabled"),
            (locale == "fr" ? QString("Désactivé automatiquement le ") : QString("Automatically disabled on "))
                + "2026-03-05 07:30:00");
        // The second hook has failures but no disabledAt, so this line must not appear for it.
        QVERIFY(f.labelText(rows.at(1), "webhookRowAutoDisabled").isEmpty());
        // The first entry offers the opposite of the hook's current state. The menu texts are
        // expected in French for both locales.
        QCOMPARE(rows.at(0)->findChild<QMenu*>()->actions().first()->text(), QString("Désactiver"));
        QCOMPARE(rows.at(2)->findChild<QMenu*>()->actions().first()->text(), QString("Activer"));
    }

    void loadMoreRowOnlyWhileMorePages()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        // One hook more than a page holds, so the button is there at first and has just one more
        // page to fetch.
        for (int i = 0; i < 21; ++i)
            f.webhooks->addHook(QStringLiteral("h%1").arg(i), "https://h", { "a" });
        QVERIFY(f.open());
        auto* more = f.page->findChild<AppButton*>("webhooksLoadMoreButton");
        QVERIFY(more);
        QCOMPARE(more->text(), QString("Charger plus"));
        more->click();
        QTRY_COMPARE(f.rows().size(), 21);
        // Page 2 of 2 is loaded, so the whole row around the button is gone, not merely disabled.
        QVERIFY(!f.page->findChild<QWidget*>("webhooksLoadMore"));
    }

    // A row's actions are the six entries of its "⋮" button; the row itself answers
    // neither a secondary click, nor the menu key, nor a double click.
    void rowActionsAreItsMenuButtonOnly_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("secondary click") << "secondary click";
        QTest::newRow("menu key") << "menu key";
        QTest::newRow("double click") << "double click";
    }
    void rowActionsAreItsMenuButtonOnly()
    {
        QFETCH(QString, gesture);
        WebhooksPageFixture f;
        QVERIFY(f.start());
        f.webhooks->addHook("CRM", "https://crm.example/hook", { "v1.a" });
        QVERIFY(f.open());
        QTRY_COMPARE(f.rows().size(), 1);
        QWidget* row = f.rows().first();
        QWidget* name = row->findChild<QLabel*>(QStringLiteral("webhookRowName"));
        // The menu exists as a child of the row even while closed, so its visibility can be
        // checked without opening it first.
        auto* menu = row->findChild<QMenu*>(QStringLiteral("webhookRowMenu"));
        const QPoint at = name->rect().center();
        // The events go to the name label rather than to the row, as a real gesture would. A label
        // that does not accept them lets them pass up to its parents, so the row gets its chance
        // to react.
        if (gesture == u"secondary click") {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, name->mapToGlobal(at));
            QApplication::sendEvent(name, &click);
        } else if (gesture == u"menu key") {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, at, name->mapToGlobal(at));
            QApplication::sendEvent(name, &key);
        } else {
            QTest::mouseDClick(name, Qt::LeftButton, {}, at);
        }
        // Two turns of the loop give a menu or dialog opened through a queued call time to appear
        // before its absence is checked.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!menu->isVisible());
        QVERIFY(!f.window->findChild<AppDialog*>());

        // The button does open the menu, which shows that the closed menu above was not simply an
        // inert one. click() has to return for the test to go on, so the menu cannot be opened
        // with a blocking exec().
        row->findChild<QAbstractButton*>(QStringLiteral("webhookRowActions"))->click();
        QTRY_VERIFY(menu->isVisible());
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries.append(action->text());
        // The order counts as well as the texts. "Désactiver" comes first because a hook added
        // without a flag is enabled.
        QCOMPARE(entries, (QStringList { "Désactiver", "Modifier", "Tester", "Livraisons", "Regenerer le secret", "Supprimer" }));
        menu->close();
    }

    // A new subscription typed from the keyboard: the dialog opens in the name, an event
    // ticks by its label, and Enter in a field sends the form.
    void newSubscriptionFromTheKeyboard()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        // One entry with a label and one bare string, whose box has the event name itself as its
        // text.
        f.webhooks->setCatalog(QJsonArray { QJsonObject { { "event", "v1.a" }, { "label", "Fichier envoyé" } }, "v1.b" });
        QVERIFY(f.open());
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.page->findChild<QAbstractButton*>(QStringLiteral("webhooksAdd"))->click();
        AppDialog* dialog = f.dialog();
        QVERIFY(dialog);
        auto* name = dialog->findChild<AppTextField*>(QStringLiteral("webhookFormName"));
        // The focus is held by the line edit inside the text field, so the test asks whether the
        // field contains the focused widget instead of comparing the two.
        QTRY_VERIFY(name->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("CRM"));
        QCOMPARE(name->text(), QStringLiteral("CRM"));
        // The dialog opens before the catalogue has answered, so the boxes are waited for.
        QTRY_COMPARE(dialog->findChildren<QCheckBox*>("webhookFormEvent").size(), 2);
        const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>("webhookFormEvent");
        QCOMPARE(boxes.first()->text(), QStringLiteral("Fichier envoyé"));
        // Made when the catalogue came in, the boxes show at the next turn of the loop.
        QTRY_VERIFY(boxes.first()->isVisible() && boxes.last()->isVisible());
        auto* url = dialog->findChild<AppTextField*>(QStringLiteral("webhookFormUrl"));
        url->setText(QStringLiteral("https://crm.example/hook"));
        // From the address, Tab reaches the first box, Space ticks it.
        url->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The cast gives both sides the same pointer type, which QCOMPARE requires.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(boxes.first()));
        QTest::keyClick(boxes.first(), Qt::Key_Space);
        QVERIFY(boxes.first()->isChecked());
        // A click on the second label's text, well past its box, ticks it.
        const int indicator = boxes.last()->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, boxes.last());
        // Makes sure that the click below, 20 pixels past the box, falls inside the widget with at
        // least 10 pixels to spare.
        QVERIFY(boxes.last()->width() > indicator + 30);
        QTest::mouseClick(boxes.last(), Qt::LeftButton, {}, QPoint(indicator + 20, boxes.last()->height() / 2));
        QVERIFY(boxes.last()->isChecked());
        // Return goes to the address field, not to the submit button: the form has to be sent from
        // the field itself.
        QTest::keyClick(url->findChild<QLineEdit*>(), Qt::Key_Return);
        // The count also shows that a single Return does not send the form twice.
        QTRY_COMPARE(f.service.requestsTo("POST", kWebhooksRoot).size(), 1);
        QCOMPARE(f.service.requestsTo("POST", kWebhooksRoot).first().jsonObject().value("subscribedEvents"),
            QJsonValue(QJsonArray { "v1.a", "v1.b" }));
    }

    void formWithCatalogueKeepsUnknownTypesTicked()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        // v1.gone is missing from the catalogue set on the next line, as if the service no longer
        // listed it while the hook still subscribes to it.
        f.webhooks->addHook("CRM", "https://crm", { "v1.gone", "v1.a" });
        f.webhooks->setCatalog(QJsonArray { QJsonObject { { "event", "v1.a" }, { "label", "Fichier envoyé" } }, "v1.b" });
        QVERIFY(f.open());
        // onSelected waits for the dialog to be answered. Running it to its end here would block
        // the test, which has to give that answer itself, so it is started and left to finish
        // alone.
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.first(), "edit"), "test");
        AppDialog* dialog = f.dialog();
        QVERIFY(dialog);
        // Two boxes for the catalogue and one added after them for v1.gone. Without that box,
        // saving the form would silently drop the subscription to it.
        QTRY_COMPARE(dialog->findChildren<QCheckBox*>("webhookFormEvent").size(), 3);
        QCOMPARE(checkedEvents(dialog), (QStringList { "v1.a", "v1.gone" }));
        // With nothing ticked the form must refuse: the message shows at once and the dialog stays
        // open.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>("webhookFormEvent"))
            box->setChecked(false);
        f.button(dialog, "webhookFormSubmit")->click();
        // isVisibleTo asks whether the label would show within the dialog, whatever the state of
        // the dialog itself.
        QVERIFY(dialog->findChild<QLabel*>("webhookFormMissing")->isVisibleTo(dialog));
        QVERIFY(f.window->findChild<AppDialog*>());

        // Ticked from the last box to the first. The body expected below has v1.gone before v1.a,
        // which is this order and not that of the boxes.
        dialog->findChildren<QCheckBox*>("webhookFormEvent").last()->setChecked(true); // v1.gone
        dialog->findChildren<QCheckBox*>("webhookFormEvent").first()->setChecked(true); // v1.a
        f.button(dialog, "webhookFormSubmit")->click();
        // The dialog closes before the PATCH is sent, so the two are awaited one after the other.
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QTRY_COMPARE(f.service.requestsTo("PATCH", kWebhooksRoot + "/:id").size(), 1);
        QCOMPARE(f.service.requestsTo("PATCH", kWebhooksRoot + "/:id").first().jsonObject().value("subscribedEvents"),
            QJsonValue(QJsonArray { "v1.gone", "v1.a" }));
    }

    void formWithoutCatalogueTakesTypedEvents()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        // A 404 means that the service has no catalogue, and the form then offers a text field for
        // the events.
        f.service.on("GET", kWebhooksRoot + "/events", FakeResponse::error(404, "none"));
        QVERIFY(f.open());
        f.button(f.page, "webhooksAdd")->click();
        AppDialog* dialog = f.dialog();
        QVERIFY(dialog);
        // The label appears once the 404 has arrived; filling in the form earlier would run ahead
        // of the switch to typed events.
        QTRY_VERIFY(dialog->findChild<QLabel*>("webhookFormNoCatalog"));
        // The spaces around the name are trimmed. The address has no scheme and is still sent as
        // typed, so judging it is left to the service.
        dialog->findChild<AppTextField*>("webhookFormName")->setText("  Hook ");
        dialog->findChild<AppTextField*>("webhookFormUrl")->setText("crm-sans-schema");
        // Split at the commas, trimmed and with the empty parts dropped, this gives v1.b and v1.a,
        // in the order typed.
        dialog->findChild<AppTextField*>("webhookFormEventsCsv")->setText(" v1.b , ,v1.a,");
        f.button(dialog, "webhookFormSubmit")->click();
        QTRY_COMPARE(f.webhooks->hooks().size(), 1);
        QCOMPARE(f.service.requestsTo("POST", kWebhooksRoot).first().jsonObject(),
            (QJsonObject { { "name", "Hook" }, { "url", "crm-sans-schema" },
                { "subscribedEvents", QJsonArray { "v1.b", "v1.a" } }, { "enabled", true } }));
        // The new row comes from the reload that follows an accepted creation.
        QTRY_COMPARE(f.rows().size(), 1);
    }

    // The dialog closes as soon as its answer is complete, before anything is sent; a
    // refusal comes back as the error snackbar over the page and the dialog does not reopen.
    void aRefusedCreationComesBackAsASnackbar()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        f.service.on("GET", kWebhooksRoot + "/events", FakeResponse::error(404, "none"));
        QVERIFY(f.open());
        // The 200 ms delay separates the two events: the dialog has time to close while the
        // refusal is still on its way, so its closing cannot be a reaction to the answer.
        f.service.on("POST", kWebhooksRoot,
            FakeResponse::error(400, "L'URL doit utiliser https.", "VALIDATION_ERROR").withDelay(200));
        f.button(f.page, "webhooksAdd")->click();
        AppDialog* dialog = f.dialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->findChild<QLabel*>("webhookFormNoCatalog"));
        dialog->findChild<AppTextField*>("webhookFormName")->setText("Hook");
        dialog->findChild<AppTextField*>("webhookFormUrl")->setText("http://crm.example");
        dialog->findChild<AppTextField*>("webhookFormEventsCsv")->setText("v1.a");
        f.button(dialog, "webhookFormSubmit")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        // The presenter's title for the kind of failure, the service's sentence below it.
        QTRY_VERIFY(ErrorSnackbar::current(f.page));
        ErrorSnackbar* bar = ErrorSnackbar::current(f.page);
        QCOMPARE(bar->findChild<QLabel*>("snackbarTitle")->text(),
            QString("Une erreur est survenue. Réessayez dans quelques instants."));
        QCOMPARE(bar->findChild<QLabel*>("snackbarDetail")->text(), QString("L'URL doit utiliser https."));
        // A refused creation is not sent a second time.
        QCOMPARE(f.service.requestsTo("POST", kWebhooksRoot).size(), 1);
        QVERIFY(!f.window->findChild<AppDialog*>());
        QVERIFY(f.webhooks->hooks().isEmpty());
    }

    // An empty catalogue offers no rows and no typing: a new subscription cannot be sent.
    void anEmptyCatalogueBlocksANewSubscription()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        // No catalogue was set, so the fake answers with an empty list, which the form treats
        // differently from a 404.
        QVERIFY(f.open());
        f.button(f.page, "webhooksAdd")->click();
        AppDialog* dialog = f.dialog();
        // The loading mark goes away when the answer is in; until then a missing text field would
        // prove nothing.
        QTRY_VERIFY(!dialog->findChild<QWidget*>("webhookFormCatalogLoading"));
        // The field for typed events exists but stays hidden, hence a visibility check and not a
        // search for null.
        QVERIFY(!dialog->findChild<AppTextField*>("webhookFormEventsCsv")->isVisibleTo(dialog));
        dialog->findChild<AppTextField*>("webhookFormName")->setText("Hook");
        dialog->findChild<AppTextField*>("webhookFormUrl")->setText("https://h");
        f.button(dialog, "webhookFormSubmit")->click();
        // Name and address are valid, so the missing event is the sole reason for the refusal.
        QVERIFY(dialog->findChild<QLabel*>("webhookFormMissing")->isVisibleTo(dialog));
        f.button(dialog, "webhookFormCancel")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QVERIFY(f.service.requestsTo("POST", kWebhooksRoot).isEmpty());
    }

    void cancellingDeleteOrRenewalSendsNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete") << "delete";
        QTest::newRow("regenerate") << "regenerate";
    }

    void cancellingDeleteOrRenewalSendsNothing()
    {
        QFETCH(QString, action);
        WebhooksPageFixture f;
        QVERIFY(f.start());
        f.webhooks->addHook("CRM", "https://crm", { "a" });
        QVERIFY(f.open());
        // Drops the list request made by open(), so that what is left in the log comes from the
        // action.
        f.service.clearLog();
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.first(), action), "test");
        AppDialog* dialog = f.dialog();
        QVERIFY(dialog);
        // The button is found by its French text, as open() uses "fr" by default. If no button had
        // this text the dialog would stay open and the wait below would fail.
        for (AppButton* button : dialog->findChildren<AppButton*>()) {
            if (button->text() == "Annuler")
                button->click();
        }
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        // One more turn of the loop lets onSelected go on after the dialog's answer, so a request
        // it made would have a chance to show.
        QTest::qWait(0);
        QVERIFY(f.service.requests().isEmpty());
    }

    // A deletion from the keyboard leaves the keyboard on the row that took the deleted
    // one's place, its ring on, not nowhere once the list has reloaded.
    void deletingFromTheKeyboardKeepsItsPlace()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        f.webhooks->addHook("CRM", "https://crm", { "a" });
        f.webhooks->addHook("Archivage", "https://archives", { "a" });
        QVERIFY(f.open());
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QCOMPARE(f.rows().size(), 2);
        // The first of two rows is deleted, so a row remains to take its place and receive the
        // focus.
        auto* actions = f.rows().first()->findChild<QAbstractButton*>("webhookRowActions");
        // The Tab reason makes this count as focus from the keyboard, which the ring check at the
        // end depends on.
        actions->setFocus(Qt::TabFocusReason);
        // Its menu's "Supprimer" (the menu itself is a window of its own, which an
        // offscreen run would leave active).
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.first(), "delete"), "test");
        AppDialog* confirm = f.dialog();
        QVERIFY(confirm);
        for (AppButton* button : confirm->findChildren<AppButton*>()) {
            if (button->text() == "Supprimer")
                button->click();
        }
        // Waits for the reloaded list, because the button that had the focus goes away with its
        // row.
        QTRY_COMPARE(f.page->findChildren<QWidget*>(QStringLiteral("webhookRow")).size(), 1);
        // Returns the class and the object name so that a failing wait prints which widget had the
        // focus, or "none". The space before webhookRowActions in the comparison makes sure that
        // the whole object name matches.
        const auto focusName = [] {
            QWidget* focused = QApplication::focusWidget();
            return focused ? QString::fromLatin1(focused->metaObject()->className()) + u' ' + focused->objectName()
                           : QStringLiteral("none");
        };
        QTRY_VERIFY2(focusName().endsWith(QStringLiteral(" webhookRowActions")), qPrintable(focusName()));
        QVERIFY(KeyboardFocusRing::wasReachedByKeyboard(QApplication::focusWidget()));
    }

    // The delivery log opened from a row's menu, however it closes, hands the keyboard
    // back to that row's button, its ring on; closing it does not read the list again.
    void theDeliveriesSheetGivesTheFocusBackToItsRow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("close button") << "close";
        QTest::newRow("beside the panel") << "beside";
    }
    void theDeliveriesSheetGivesTheFocusBackToItsRow()
    {
        QFETCH(QString, way);
        WebhooksPageFixture f;
        QVERIFY(f.start());
        f.webhooks->addHook("CRM", "https://crm", { "a" });
        f.webhooks->addHook("Archivage", "https://archives", { "a" });
        QVERIFY(f.open());
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The last row is used on purpose: a focus that merely went to the first row of the list
        // would fail the test.
        auto* actions = f.rows().last()->findChild<QAbstractButton*>("webhookRowActions");
        actions->setFocus(Qt::TabFocusReason);
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.last(), "deliveries"), "test");
        // Looked up without waiting, so onSelected has to create the sheet and give it the focus
        // before it first suspends.
        auto* sheet = f.window->findChild<WebhookDeliveriesSheet*>();
        QVERIFY(sheet && sheet->hasFocus());
        // Counted while the sheet is open, so that a list request made by closing it would show as
        // a difference.
        const qsizetype listReads = f.service.requestsTo("GET", kWebhooksRoot).size();
        QSignalSpy listChanges(&f.page->cubit(), &WebhooksCubit::stateChanged);
        // Three ways out with one expected result. The click at (4, 4) lands in the top corner of
        // the sheet, above the panel, which fills just the lower three quarters.
        if (way == QLatin1String("Escape"))
            QTest::keyClick(sheet, Qt::Key_Escape);
        else if (way == QLatin1String("close"))
            sheet->findChild<QAbstractButton*>("webhookDeliveriesClose")->click();
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(!f.window->findChild<WebhookDeliveriesSheet*>());
        // The button is searched for as a QWidget so that both sides have the type of
        // focusWidget().
        QTRY_COMPARE(QApplication::focusWidget(), f.rows().last()->findChild<QWidget*>("webhookRowActions"));
        QCOMPARE(listChanges.size(), 0);
        QCOMPARE(f.service.requestsTo("GET", kWebhooksRoot).size(), listReads);
        QVERIFY(KeyboardFocusRing::wasReachedByKeyboard(QApplication::focusWidget()));
    }

    void theSecretIsShownOnceAndCopiedAsASecret()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        f.webhooks->addHook("CRM", "https://crm", { "a" });
        QVERIFY(f.open());
        // A new secret has to be confirmed first, so the first dialog is the confirmation and the
        // secret comes in a second one.
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.first(), "regenerate"), "test");
        AppDialog* confirm = f.dialog();
        for (AppButton* button : confirm->findChildren<AppButton*>()) {
            if (button->text() == "Regenerer")
                button->click();
        }
        QTRY_VERIFY(f.window->findChild<QLabel*>("webhookSecretValue"));
        // Climbs from the secret's label to the dialog that holds it. Asking the window for a
        // dialog could give the confirmation, if that has not been destroyed yet.
        AppDialog* secretDialog = nullptr;
        for (QObject* up = f.window->findChild<QLabel*>("webhookSecretValue"); up && !secretDialog; up = up->parent())
            secretDialog = qobject_cast<AppDialog*>(up);
        QVERIFY(secretDialog);
        QCOMPARE(f.window->findChild<QLabel*>("webhookSecretValue")->text(), f.webhooks->lastSecret());
        QVERIFY(f.page->cubit().is<WebhooksLoaded>()); // no reload, nothing kept in the list

        f.button(secretDialog, "webhookSecretCopy")->click();
        // Besides the text, the clipboard data carries a hint that clipboard managers which know
        // it use to keep the secret out of their history.
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), f.webhooks->lastSecret());
        QCOMPARE(copied->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        QVERIFY(f.window->findChild<QLabel*>("webhookSecretValue")); // still open
        // Shown once: Escape, from the dialog or from its buttons, does not throw it away.
        QTest::keyClick(secretDialog, Qt::Key_Escape);
        // Sent to a button, an Escape that it does not handle goes up to the dialog, so both
        // routes are tried.
        QTest::keyClick(f.button(secretDialog, "webhookSecretCopy"), Qt::Key_Escape);
        // Closing may take a turn of the loop, so the events are processed before checking that
        // the secret is still there.
        QCoreApplication::processEvents();
        QVERIFY(f.window->findChild<QLabel*>("webhookSecretValue"));
        // The button confirming that the secret was saved is what closes the dialog.
        f.button(secretDialog, "webhookSecretSaved")->click();
        QTRY_VERIFY(!f.window->findChild<QLabel*>("webhookSecretValue"));
    }

    // "Test envoyé" comes when the service answers, whether or not the page is still
    // shown by then.
    void testNoticeShowsEvenOnceThePageIsGone_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("page still shown") << false;
        QTest::newRow("page gone") << true;
    }

    void testNoticeShowsEvenOnceThePageIsGone()
    {
        QFETCH(bool, leave);
        WebhooksPageFixture f;
        QVERIFY(f.start());
        f.webhooks->addHook("CRM <b>interne</b>", "https://crm", { "a" });
        // Answering after 200 ms leaves time to delete the page while the request is still open.
        f.service.on("POST", kWebhooksRoot + "/:id/test", FakeResponse::withStatus(202).withDelay(200));
        QVERIFY(f.open());
        // The toasts are taken from the window, so they are still there when the page is not.
        KorvaToast* toasts = KorvaToast::of(f.window.get());
        toasts->setAnimationsEnabled(false);
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.first(), "test"), "test");
        // Waits until the service has received the request; deleting the page earlier could mean
        // that it was not sent at all.
        QTRY_COMPARE(f.service.requestsTo("POST", kWebhooksRoot + "/" + f.webhooks->hooks().first()["id"].toString()
                         + "/test").size(),
            1);
        // Deleting the page removes it from its window, so it is not destroyed twice. The
        // suspended onSelected resumes afterwards and must then use nothing that belongs to the
        // page; f.page dangles from here on.
        if (leave)
            delete f.page;
        QTRY_COMPARE(toasts->active().size(), 1);
        // The message is the same with or without the page and does not contain the hook's name,
        // markup included.
        QCOMPARE(toasts->active().first()->spec().message, QStringLiteral("Test envoyé"));
    }

    void deliveriesSheetFiltersAndHidesReplayAfterA404()
    {
        WebhooksPageFixture f;
        QVERIFY(f.start());
        const QString hook = f.webhooks->addHook("CRM", "https://crm", { "a" });
        // One delivery for each status. Only the first has a code and a duration, and only the
        // last has an error message, so the optional parts of a row are seen both present and
        // absent.
        f.webhooks->addDelivery(hook, "v1.a", "SUCCESS", { { "httpStatusCode", 200 }, { "durationMs", 12 } });
        f.webhooks->addDelivery(hook, "v1.b", "PENDING");
        f.webhooks->addDelivery(hook, "v1.c", "FAILED", { { "errorMessage", "<i>refused</i>" } });
        QVERIFY(f.open());
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.first(), "deliveries"), "test");
        auto* sheet = f.window->findChild<WebhookDeliveriesSheet*>();
        QVERIFY(sheet);
        // The panel covers three quarters of the window's height, 600 pixels for a window of 800,
        // and sits on its bottom edge.
        QCOMPARE(sheet->panel()->height(), f.window->height() * 3 / 4);
        QCOMPARE(sheet->panel()->geometry().bottom(), f.window->rect().bottom());
        QTRY_COMPARE(sheet->findChildren<QWidget*>("webhookDeliveryRow").size(), 3);
        QCOMPARE(sheet->findChildren<QAbstractButton*>("webhookDeliveryReplay").size(), 2); // not the pending one
        const QList<QWidget*> rows = sheet->findChildren<QWidget*>("webhookDeliveryRow");
        // The line is built from the status, the attempt out of five and the duration. The pending
        // delivery has no duration, so its line stops after the attempt instead of showing an
        // empty part.
        QCOMPARE(WebhooksPageFixture::labelText(rows.at(0), "webhookDeliveryStatus"), QString("Succès - tentative 1/5 - 12ms"));
        QCOMPARE(WebhooksPageFixture::labelText(rows.at(1), "webhookDeliveryStatus"), QString("En attente - tentative 1/5"));
        QCOMPARE(WebhooksPageFixture::labelText(rows.at(1), "webhookDeliveryDate"), QString("2026-03-02 11:00:00"));
        // Without an HTTP code there is no label at all, not an empty one.
        QVERIFY(!rows.at(1)->findChild<QLabel*>("webhookDeliveryHttp"));
        // The message comes from outside and contains markup, so its label must be plain text.
        auto* error = rows.at(2)->findChild<QLabel*>("webhookDeliveryError");
        QCOMPARE(error->textFormat(), Qt::PlainText);

        for (QAbstractButton* chip : sheet->findChildren<QAbstractButton*>("webhookDeliveriesChip")) {
            if (chip->text() == "Échec")
                chip->click();
        }
        // as<> gives null while the filtered log is loading, so it is tested before its status is
        // read. QTRY evaluates the expression again on each attempt.
        QTRY_VERIFY(sheet->cubit().as<WebhookDeliveriesLoaded>()
            && sheet->cubit().as<WebhookDeliveriesLoaded>()->status == std::optional<QString>("FAILED"));
        QCOMPARE(f.service.lastRequest().queryItem("status"), QString("FAILED"));
        // One of the three deliveries has failed, and that row still has its replay button, which
        // is used next.
        QTRY_COMPARE(sheet->findChildren<QWidget*>("webhookDeliveryRow").size(), 1);

        // Set after the log has loaded, as just the replay route has to fail.
        f.service.on("POST", kWebhooksRoot + "/:id/deliveries/:delivery/replay", FakeResponse::error(404, "nope"));
        sheet->findChild<QAbstractButton*>("webhookDeliveryReplay")->click();
        QTRY_VERIFY(!sheet->cubit().replaySupported());
        // The buttons go without a reload being asked for, because the flag alone decides whether
        // they are shown.
        QTRY_VERIFY(sheet->findChildren<QAbstractButton*>("webhookDeliveryReplay").isEmpty());
        // Refreshing rebuilds the rows; the FAILED one would get its button back if the flag were
        // not kept.
        sheet->findChild<QAbstractButton*>("webhookDeliveriesRefresh")->click();
        QTRY_VERIFY(sheet->cubit().is<WebhookDeliveriesLoaded>());
        QVERIFY(sheet->findChildren<QAbstractButton*>("webhookDeliveryReplay").isEmpty());

        // Closing the log leaves the list as it is; opening it again starts afresh.
        const qsizetype listReads = f.service.requestsTo("GET", kWebhooksRoot).size();
        QSignalSpy listChanges(&f.page->cubit(), &WebhooksCubit::stateChanged);
        sheet->dismiss();
        QTRY_VERIFY(!f.window->findChild<WebhookDeliveriesSheet*>());
        // Neither a state change nor a request: replays in the log do not concern the subscription
        // list.
        QCOMPARE(listChanges.size(), 0);
        QCOMPARE(f.service.requestsTo("GET", kWebhooksRoot).size(), listReads);
        fireAndForget(f.page->onSelected(f.page->cubit().as<WebhooksLoaded>()->subscriptions.first(), "deliveries"), "test");
        // A new sheet rather than the one dismissed above, which is destroyed. Its log has neither
        // the FAILED filter nor the memory of the 404, so the three deliveries show two replay
        // buttons again.
        auto* reopened = f.window->findChild<WebhookDeliveriesSheet*>();
        QTRY_COMPARE(reopened->findChildren<QAbstractButton*>("webhookDeliveryReplay").size(), 2);
    }
};

KORVANE_TEST(WebhooksPagesTest)
#include "webhooks_pages_test.moc"
