/*
 * Runs the admin pages as real widgets: a test shows one page in the fixture's window, presses
 * buttons or triggers menu actions, then checks the texts on screen and the requests the fake
 * service received. Pages load by themselves once shown, so rules and findings are seeded
 * beforehand. Answers and closing dialogs arrive through the event loop, which is why results are
 * awaited with the QTRY macros. Widgets are looked up by object name, dialog variant or French
 * label, so renaming one of these in a page breaks the tests that use it.
 */
#include "admin_scans_fixture.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "features/admin/application/antivirus_cubits.h"
#include "features/admin/application/dlp_cubits.h"
#include "features/admin/presentation/admin_antivirus_page.h"
#include "features/admin/presentation/admin_dlp_pages.h"
#include "design_system/toast/toast_spec.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

QJsonObject pagesJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// The same id is written out in the seeded JSON below, so the two must change together.
const QString kInfected = QStringLiteral("7f3c2a90-51d4");

// Adds a window and two seeded scans to the service fixture. The window is declared last and so
// destroyed first, taking its child widgets with it while the datasources still exist.
struct AdminPagesFixture {
    AdminScansFixture scans;
    std::unique_ptr<QWidget> window;

    // The default of 900 is on the wide side of the 700-pixel limit for the cards; only the column
    // test passes another width.
    bool start(int width = 900)
    {
        if (!scans.start())
            return false;
        scans.scans->setMetricsBody(pagesJson(R"({"scanCounts":{"CLEAN":5,"INFECTED":1}})"));
        // The threat name carries markup on purpose: the release test requires the details to use
        // plain-text labels.
        scans.scans->addScan(kInfected,
            pagesJson(R"({"itemId":"7f3c2a90-51d4","status":"INFECTED","threatName":"Eicar-<b>Test</b>",
                "quarantinedAt":"2026-03-07T13:05:09.400Z","scannerName":"scand"})"));
        // The status is in lower case and still reads as clean, with the banner "Sain". The empty
        // threat name and the absent scanner and quarantine date leave their rows out of the
        // details.
        scans.scans->addScan("clean-1", pagesJson(R"({"itemId":"clean-1","status":"clean","threatName":""})"));
        window = std::make_unique<QWidget>();
        window->resize(width, 700);
        return true;
    }

    // start() gives the window no layout, so the page gets its size by hand. The typed pointer is
    // returned so that the caller can reach the page's own accessors.
    template <typename Page>
    Page* show(Page* page)
    {
        page->resize(window->size());
        window->show();
        page->show();
        return page;
    }

    // The topmost dialog of the given kind, once open.
    AppDialog* dialog(AppDialogVariant variant = AppDialogVariant::Standard) const
    {
        AppDialog* found = nullptr;
        (void)QTest::qWaitFor([&] {
            // The loop does not stop at the first match, so with several dialogs of one variant
            // the last in child order wins. The result of the wait is dropped because a timeout
            // simply leaves the pointer null.
            for (AppDialog* open : window->findChildren<AppDialog*>()) {
                if (open->variant() == variant)
                    found = open;
            }
            return found != nullptr;
        });
        return found;
    }

    // Hidden buttons are skipped, so a null result means that the user cannot see such a button,
    // even if the widget exists. A button inside a hidden parent counts as hidden too.
    static AppButton* button(QWidget* in, const QString& text)
    {
        for (AppButton* candidate : in->findChildren<AppButton*>()) {
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    static QStringList rowLabels(QWidget* in)
    {
        QStringList labels;
        for (QLabel* label : in->findChildren<QLabel*>()) {
            // Only the presence of the property counts, not its value; it tells a row's label from
            // its value and from the banner.
            if (label->property("detailLabel").isValid())
                labels.append(label->text());
        }
        return labels;
    }

    // Runs the action without opening the menu. A text that matches no entry does nothing and
    // reports nothing, so it is the check after the call that fails.
    static void trigger(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                action->trigger();
        }
    }
};

// An empty string stands for "no toast", which is what the tests compare with to show that an
// action ended without a message.
QString lastToast(QWidget* window)
{
    const QList<ToastView*> toasts = window->findChildren<ToastView*>();
    return toasts.isEmpty() ? QString() : toasts.last()->spec().message;
}

} // namespace

// The antivirus and DLP screens, offscreen over the fake service.
class AdminScansPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardsStandInFiveColumnsOnlyAboveSevenHundredPixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The rows sit on both sides of the limit: 700 still gives two columns, 701 gives five.
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("701") << 701 << 5;
    }
    void cardsStandInFiveColumnsOnlyAboveSevenHundredPixels()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        AdminPagesFixture f;
        QVERIFY(f.start(width));
        auto* page = f.show(new AdminAntivirusPage(*f.scans.antivirus, {}, f.window.get()));
        QTRY_VERIFY(page->metrics().is<AntivirusMetricsLoaded>());
        // The layout may settle only after the metrics have loaded, so the column count is awaited
        // as well.
        QTRY_COMPARE(page->columnCount(), columns);
        // The counts are read, not opened: a click on any card, "Infectes" included,
        // asks nothing and opens nothing.
        const QList<QWidget*> cards = page->findChildren<QWidget*>("antivirusCard");
        QCOMPARE(cards.size(), 5);
        const qsizetype asked = f.scans.service.requests().size();
        for (QWidget* card : cards)
            QTest::mouseClick(card, Qt::LeftButton);
        // Lets anything the clicks queued take effect first, so that a late request or dialog
        // would be caught by the two checks below.
        QCoreApplication::processEvents();
        QCOMPARE(f.scans.service.requests().size(), asked);
        QVERIFY(!f.window->findChild<AppDialog*>());
    }

    // Spaces alone open nothing; the id is trimmed. "Liberer" releases at once, without
    // asking, closes the dialog without a message and the counts reload.
    void releaseActsAtOnceThenTheCountsReload()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        auto* page = f.show(new AdminAntivirusPage(*f.scans.antivirus, {}, f.window.get()));
        QTRY_VERIFY(page->metrics().is<AntivirusMetricsLoaded>());
        auto* field = page->findChild<AppTextField*>("antivirusItemField");
        field->setText("   ");
        page->inspect();
        QVERIFY(!f.window->findChild<AppDialog*>());
        field->setText("  " + kInfected + " ");
        page->inspect();
        AppDialog* details = f.dialog();
        QVERIFY(details);
        // The dialog opens before its details have arrived, so its button is awaited separately.
        QTRY_VERIFY(AdminPagesFixture::button(details, "Liberer"));
        // The path holds the bare id, which shows that the spaces around it were cut before the
        // request.
        QCOMPARE(f.scans.service.lastRequest().path, "/api/v1/tenant/scans/" + kInfected + "/details");
        // "Tentatives" is listed although the seed gives no number of attempts; the other four
        // rows come from fields it does give.
        QCOMPARE(AdminPagesFixture::rowLabels(details),
            (QStringList { "Item ID", "Menace", "Scanner", "Tentatives", "Mis en quarantaine" }));
        QVERIFY(details->findChild<QLabel*>("quarantineValue")->textFormat() == Qt::PlainText);
        QCOMPARE(details->findChild<QLabel*>("quarantineBannerText")->text(), "Infecte");
        // Local time (the tests run in Europe/Paris), without the milliseconds.
        QCOMPARE(details->findChildren<QLabel*>("quarantineValue").last()->text(), "2026-03-07 14:05:09");

        // Counted after the first load, so the one extra read expected below is the reload that
        // follows the release.
        const int metricsReads = f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size();
        AdminPagesFixture::button(details, "Liberer")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QCOMPARE(f.scans.service.requestsTo("POST", "/api/v1/admin/antivirus/release/:item").size(), 1);
        QTRY_COMPARE(f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size(), metricsReads + 1);
        QCOMPARE(lastToast(f.window.get()), QString());
    }

    // A clean item offers no release; re-scan is one click; "Fermer" does not reload.
    // Enter in the id field opens the details, and the keyboard moves into the dialog:
    // more typing no longer reaches the page behind it, and a second Enter presses
    // "Fermer" instead of stacking a second dialog.
    void theDetailsTakeTheKeyboardFromTheField()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        auto* page = f.show(new AdminAntivirusPage(*f.scans.antivirus, {}, f.window.get()));
        f.window->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the key presses below need a target.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTRY_VERIFY(page->metrics().is<AntivirusMetricsLoaded>());
        auto* field = page->findChild<AppTextField*>("antivirusItemField");
        // This id is not seeded; the dialog opens all the same, so the keyboard checks do not
        // depend on the details being found.
        field->setText("inconnu-42");
        // The keys go to the line edit inside the field, so that is the widget that must hold the
        // focus.
        field->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        AppDialog* details = f.dialog();
        QVERIFY(details);
        // This has to hold before more keys are sent, because each key press below goes to
        // whichever widget has the focus at that moment.
        QVERIFY(details->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), "x");
        QCOMPARE(field->text(), QStringLiteral("inconnu-42"));
        // The spy must be connected before Enter is pressed, or the signal would be missed.
        QSignalSpy closed(details, &AppDialog::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(closed.count(), 1);
        QCoreApplication::processEvents();
        // The closed dialog may still be waiting for deletion, so one leftover is accepted if it
        // is the same object. A second dialog stacked by Enter would have another address.
        for (const AppDialog* open : f.window->findChildren<AppDialog*>())
            QVERIFY(open == details);
        QCOMPARE(field->text(), QStringLiteral("inconnu-42"));
    }

    void aCleanItemOffersOnlyRescanAndClose()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        auto* page = f.show(new AdminAntivirusPage(*f.scans.antivirus, {}, f.window.get()));
        QTRY_VERIFY(page->metrics().is<AntivirusMetricsLoaded>());
        page->findChild<AppTextField*>("antivirusItemField")->setText("clean-1");
        page->inspect();
        AppDialog* details = f.dialog();
        QTRY_VERIFY(AdminPagesFixture::button(details, "Re-scanner"));
        QVERIFY(!AdminPagesFixture::button(details, "Liberer"));
        QCOMPARE(details->findChild<QLabel*>("quarantineBannerText")->text(), "Sain");
        QCOMPARE(AdminPagesFixture::rowLabels(details), (QStringList { "Item ID", "Tentatives" }));
        // Taken before "Fermer", so the single extra read at the end covers both closings: the
        // re-scan accounts for it and "Fermer" adds none.
        const int metricsReads = f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size();
        AdminPagesFixture::button(details, "Fermer")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());

        // The field still holds "clean-1", so the details open again without typing.
        page->inspect();
        details = f.dialog();
        QTRY_VERIFY(AdminPagesFixture::button(details, "Re-scanner"));
        AdminPagesFixture::button(details, "Re-scanner")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QCOMPARE(f.scans.service.requestsTo("POST", "/api/v1/admin/antivirus/rescan/:item").size(), 1);
        QTRY_COMPARE(f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size(), metricsReads + 1);
        // The dialog closing is all a successful re-scan says.
        QCOMPARE(lastToast(f.window.get()), QString());
    }

    // A refused action is told by the error snackbar: the presenter's title for the kind
    // of failure (after "Echec release: " or "Echec rescan: " in the details dialog, which
    // stays open), the service's sentence below it.
    void aRefusedActionShowsTheTitleAndTheServicesSentence_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        const QString generic = QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants.");
        const QString conflict = QStringLiteral("Cette opération entre en conflit avec l'état actuel.");
        // A 409 has a title of its own, while the 400 falls back to the generic one. The rules
        // page adds no prefix, so its row expects the bare conflict title.
        QTest::newRow("release") << "Liberer" << 409 << QStringLiteral("Echec release: ") + conflict;
        QTest::newRow("rescan") << "Re-scanner" << 400 << QStringLiteral("Echec rescan: ") + generic;
        QTest::newRow("disable a rule") << "Désactiver" << 409 << conflict;
    }
    void aRefusedActionShowsTheTitleAndTheServicesSentence()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        QFETCH(QString, title);
        AdminPagesFixture f;
        QVERIFY(f.start());
        const FakeResponse refusal = FakeResponse::error(status, QStringLiteral("Élément déjà traité."));
        QWidget* page = nullptr;
        // The action's text also picks the page: "Désactiver" belongs to the rules, the other two
        // to the details dialog.
        if (action == u"Désactiver") {
            f.scans.scans->addRule(pagesJson(R"({"code":"IBAN","label":"IBAN"})"));
            auto* rules = f.show(new AdminDlpRulesPage(*f.scans.dlp, {}, f.window.get()));
            QTRY_VERIFY(rules->rules().is<DlpRulesLoaded>());
            // Only the disable route refuses, so the list loads normally and its menu exists.
            f.scans.service.on("POST", "/api/v1/tenant/dlp/rules/:code/disable", refusal);
            AdminPagesFixture::trigger(rules->findChild<QMenu*>("dlpRuleMenu"), action);
            page = rules;
        } else {
            auto* antivirus = f.show(new AdminAntivirusPage(*f.scans.antivirus, {}, f.window.get()));
            QTRY_VERIFY(antivirus->metrics().is<AntivirusMetricsLoaded>());
            // Both routes refuse, so this branch serves the release row and the re-scan row alike.
            f.scans.service.on("POST", "/api/v1/admin/antivirus/release/:item", refusal);
            f.scans.service.on("POST", "/api/v1/admin/antivirus/rescan/:item", refusal);
            antivirus->findChild<AppTextField*>("antivirusItemField")->setText(kInfected);
            antivirus->inspect();
            AppDialog* details = f.dialog();
            QVERIFY(details);
            QTRY_VERIFY(AdminPagesFixture::button(details, action));
            AdminPagesFixture::button(details, action)->click();
            page = antivirus;
        }
        // The snackbar is looked up from the page even when the action came from the dialog, and
        // it appears only once the refusal has come back.
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(page) != nullptr; }));
        ErrorSnackbar* bar = ErrorSnackbar::current(page);
        QCOMPARE(bar->findChild<QLabel*>("snackbarTitle")->text(), title);
        QCOMPARE(bar->findChild<QLabel*>("snackbarDetail")->text(), QStringLiteral("Élément déjà traité."));
        if (action != u"Désactiver")
            QVERIFY(f.window->findChild<AppDialog*>());
    }

    // "Désactiver" acts at once, without asking; a disabled rule offers only "Supprimer",
    // which asks first.
    void disablingARuleActsAtOnce()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        f.scans.scans->addRule(pagesJson(R"({"code":"IBAN","label":"IBAN <i>FR</i>"})"));
        auto* page = f.show(new AdminDlpRulesPage(*f.scans.dlp, {}, f.window.get()));
        QTRY_VERIFY(page->rules().is<DlpRulesLoaded>());
        // The rule's label contains markup, which a rich-text label would render instead of
        // showing as written.
        QCOMPARE(page->findChild<QLabel*>("dlpRowTitle")->textFormat(), Qt::PlainText);
        auto* actions = page->findChild<QMenu*>("dlpRuleMenu");
        // A right click on the rule's title opens its actions as well.
        QLabel* title = page->findChild<QLabel*>("dlpRowTitle");
        // The event carries the title's centre in local and in screen coordinates, as a real right
        // click would. If the title ignores it, Qt passes it on to the parent widgets.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, title->rect().center(), title->mapToGlobal(title->rect().center()));
        QApplication::sendEvent(title, &rightClick);
        QTRY_VERIFY(actions->isVisible());
        // The open menu is closed first; the action is then triggered directly, without a click.
        actions->close();
        AdminPagesFixture::trigger(actions, "Désactiver");
        QTRY_COMPARE(f.scans.service.requestsTo("POST", "/api/v1/tenant/dlp/rules/:code/disable").size(), 1);
        QVERIFY(!f.window->findChild<AppDialog*>());
        QTRY_VERIFY(page->rules().is<DlpRulesLoaded>() && !page->rules().as<DlpRulesLoaded>()->rules.first().enabled);
        // The reload builds a new row with a new menu. The old pointer is only compared here,
        // never followed, because that menu may already be gone.
        QTRY_VERIFY(page->findChild<QMenu*>("dlpRuleMenu") != actions);
        QMenu* after = page->findChild<QMenu*>("dlpRuleMenu");
        QStringList entries;
        for (QAction* action : after->actions())
            entries.append(action->text());
        QCOMPARE(entries, QStringList { "Supprimer" });
        AdminPagesFixture::trigger(after, "Supprimer");
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        QVERIFY(confirm);
        AdminPagesFixture::button(confirm, "Annuler")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        // "Annuler" must leave the rule alone, so no delete request may have been sent.
        QVERIFY(f.scans.service.requestsTo("DELETE", "/api/v1/tenant/dlp/rules/:code").isEmpty());
    }

    // A finding shows the start of its item id, and the resolution names the rule as
    // the service sends it; filtered, an empty list reads as any other.
    void findingsShowTheItemIdStart()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        f.scans.scans->addFinding(
            pagesJson(R"({"id":"f1","ruleCode":"IBAN","severity":"HIGH","matchCount":2,"itemId":"d-alice-0042-iban"})"));
        f.scans.scans->addFinding(pagesJson(R"({"id":"f2","ruleCode":"CB","severity":"CRITICAL","itemId":"d-bob"})"));
        auto* page = f.show(new AdminDlpFindingsPage(*f.scans.dlp, {}, f.window.get()));
        QTRY_VERIFY(page->findings().is<DlpFindingsLoaded>());
        QStringList subtitles;
        for (QLabel* label : page->findChildren<QLabel*>("dlpRowSubtitle"))
            subtitles.append(label->text().section(" • ", 0, 0));
        // The id is cut after eight characters, so "d-alice-0042-iban" gives "d-alice-" and the
        // ellipsis. The shorter "d-bob" is shown whole and gets the ellipsis too.
        QCOMPARE(subtitles, (QStringList { "item=d-alice-…", "item=d-bob…" }));
        QVERIFY(!page->findChild<QAbstractButton*>("dlpOpenFolder"));
        // findChild returns the first match, the button of f1, hence "IBAN" and 2 matches in the
        // message.
        page->findChild<QAbstractButton*>("dlpResolve")->click();
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        QVERIFY(confirm);
        QCOMPARE(confirm->findChild<QLabel*>("dialogMessage")->text(),
            QStringLiteral("La detection « IBAN » (2 match(s)) sera classee DISMISSED. Cette action est tracee dans l'audit."));
        AdminPagesFixture::button(confirm, "Annuler")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());

        // The two findings are HIGH and CRITICAL, so the filter for low severity leaves the list
        // empty.
        AdminPagesFixture::trigger(page->filterMenu(), "Basse");
        // The unfiltered list is already loaded, so waiting for the loaded state alone would pass
        // at once on old data; the severity shows that the filtered answer is in.
        QTRY_VERIFY(page->findings().is<DlpFindingsLoaded>() && page->findings().as<DlpFindingsLoaded>()->severity);
        bool said = false;
        for (QLabel* label : page->findChildren<QLabel*>())
            said = said || label->text() == QStringLiteral("Aucun finding ouvert");
        QVERIFY(said);
    }

    // The filter reaches the query; dismissing keeps it.
    void findingsFilterAndDismissKeepTheSeverity()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        f.scans.scans->addFinding(pagesJson(R"({"id":"f1","ruleCode":"IBAN","severity":"HIGH","matchCount":2,"itemId":"abc"})"));
        f.scans.scans->addFinding(pagesJson(R"({"id":"f2","ruleCode":"CB","severity":"LOW"})"));
        auto* page = f.show(new AdminDlpFindingsPage(*f.scans.dlp, {}, f.window.get()));
        QTRY_VERIFY(page->findings().is<DlpFindingsLoaded>());
        QCOMPARE(f.scans.service.lastRequest().rawQuery, "status=OPEN");
        AdminPagesFixture::trigger(page->filterMenu(), "Haute");
        QTRY_VERIFY(page->findings().is<DlpFindingsLoaded>() && page->findings().as<DlpFindingsLoaded>()->severity);
        // Choosing "Haute" sends HIGH: the menu shows French words, the query carries the
        // service's own value.
        QCOMPARE(f.scans.service.lastRequest().rawQuery, "severity=HIGH&status=OPEN");
        QCOMPARE(page->findChild<QLabel*>("dlpRowTitle")->text(), QStringLiteral("IBAN — 2 match(s)"));
        QVERIFY(page->findChild<QLabel*>("dlpRowSubtitle")->text().startsWith(QStringLiteral("item=abc… • FLAG • ")));

        page->findChild<QAbstractButton*>("dlpResolve")->click();
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        AdminPagesFixture::button(confirm, "Annuler")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        // Cancelling sends nothing, so the PATCH can only come from the second round below.
        QVERIFY(f.scans.service.requestsTo("PATCH", "/api/v1/tenant/dlp/findings/:id").isEmpty());

        page->findChild<QAbstractButton*>("dlpResolve")->click();
        confirm = f.dialog(AppDialogVariant::Destructive);
        AdminPagesFixture::button(confirm, "Marquer resolu")->click();
        // f1 was the only HIGH finding, so the filtered list ends up empty although the LOW f2 is
        // still open.
        QTRY_VERIFY(page->findings().is<DlpFindingsLoaded>() && page->findings().as<DlpFindingsLoaded>()->findings.isEmpty());
        // The last request is the reload after the dismissal, with the filter still in it.
        QCOMPARE(f.scans.service.lastRequest().rawQuery, "severity=HIGH&status=OPEN");
    }
};

KORVANE_TEST(AdminScansPagesTest)
#include "admin_scans_pages_test.moc"
