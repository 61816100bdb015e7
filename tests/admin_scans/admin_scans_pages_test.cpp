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

Q_DECLARE_METATYPE(std::optional<korvane::ScanStatus>)

namespace {

QJsonObject pagesJson(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

const QString kInfected = QStringLiteral("7f3c2a90-51d4");

struct AdminPagesFixture {
    AdminScansFixture scans;
    std::unique_ptr<QWidget> window;

    bool start(int width = 900)
    {
        if (!scans.start())
            return false;
        scans.scans->setMetricsBody(pagesJson(R"({"scanCounts":{"CLEAN":5,"INFECTED":1}})"));
        scans.scans->addScan(kInfected,
            pagesJson(R"({"itemId":"7f3c2a90-51d4","status":"INFECTED","threatName":"Eicar-<b>Test</b>",
                "quarantinedAt":"2026-03-07T13:05:09.400Z","scannerName":"scand"})"));
        scans.scans->addScan("clean-1", pagesJson(R"({"itemId":"clean-1","status":"clean","threatName":""})"));
        window = std::make_unique<QWidget>();
        window->resize(width, 700);
        return true;
    }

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
            for (AppDialog* open : window->findChildren<AppDialog*>()) {
                if (open->variant() == variant)
                    found = open;
            }
            return found != nullptr;
        });
        return found;
    }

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
            if (label->property("detailLabel").isValid())
                labels.append(label->text());
        }
        return labels;
    }

    static void trigger(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                action->trigger();
        }
    }
};

// The scanned files as the cached tree names them: the quarantined file while the
// service has not released it, the DLP finding's file always.
struct KnownFiles {
    AdminScansFixture* scans = nullptr;
    QList<ScannedItemPlace> opened;

    bool released() const
    {
        return !scans->service.requestsTo("POST", "/api/v1/admin/antivirus/release/:item").isEmpty();
    }
    static ScannedItemPlace infected()
    {
        return ScannedItemPlace { .itemId = kInfected,
            .driveId = "d-acme",
            .name = "facture-suspecte.txt",
            .folderPath = "Archives",
            .folderId = "arch",
            .folder = std::nullopt,
            .scanStatus = ScanStatus::Infected,
            .dlpStatus = DlpStatus::Clean };
    }
    static ScannedItemPlace ibanFile()
    {
        return ScannedItemPlace { .itemId = "d-alice-0042-iban",
            .driveId = "d-acme",
            .name = "rib.pdf",
            .folderPath = "Finance / 2024",
            .folderId = "fin",
            .folder = std::nullopt,
            .scanStatus = ScanStatus::Clean,
            .dlpStatus = DlpStatus::Flagged };
    }
};

QCoro::Task<std::optional<ScannedItemPlace>> knownFile(QString itemId)
{
    if (itemId == kInfected)
        co_return KnownFiles::infected();
    if (itemId == KnownFiles::ibanFile().itemId)
        co_return KnownFiles::ibanFile();
    co_return std::nullopt;
}

QCoro::Task<QList<ScannedItemPlace>> blockedKnownFiles(std::shared_ptr<KnownFiles> files)
{
    if (files->released())
        co_return QList<ScannedItemPlace> {};
    co_return QList<ScannedItemPlace> { KnownFiles::infected() };
}

ScannedItems scannedItemsOf(std::shared_ptr<KnownFiles> files)
{
    return ScannedItems {
        .resolve = [](QString itemId) { return knownFile(std::move(itemId)); },
        .blocked = [files] { return blockedKnownFiles(files); },
        .openFolder = [files](QWidget*, ScannedItemPlace place) { files->opened.append(place); },
    };
}

// The cached tree still reads the file infected (a pass of the sync not caught up yet, or
// a verdict the release leaves as it is); the service is asked again after an action and
// answers the verdict given, none when it cannot be reached.
QCoro::Task<QList<ScannedItemPlace>> staleBlockedFiles()
{
    co_return QList<ScannedItemPlace> { KnownFiles::infected() };
}

QCoro::Task<std::optional<ScannedItemPlace>> askedVerdict(ScannedItemPlace place, std::optional<ScanStatus> verdict)
{
    if (!verdict)
        co_return std::nullopt;
    place.scanStatus = *verdict;
    co_return place;
}

ScannedItems staleScannedItems(std::optional<ScanStatus> verdict)
{
    return ScannedItems {
        .resolve = [](QString itemId) { return knownFile(std::move(itemId)); },
        .blocked = [] { return staleBlockedFiles(); },
        .openFolder = {},
        .refresh = [verdict](ScannedItemPlace place) { return askedVerdict(std::move(place), verdict); },
    };
}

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
        QTRY_COMPARE(page->columnCount(), columns);
    }

    // Spaces alone open nothing; the id is trimmed. The release asks first, naming the
    // item and its threat; "Annuler" sends nothing, "Liberer" releases and the counts
    // reload.
    void releaseAsksFirstThenTheCountsReload()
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
        QTRY_VERIFY(AdminPagesFixture::button(details, "Liberer"));
        QCOMPARE(f.scans.service.lastRequest().path, "/api/v1/tenant/scans/" + kInfected + "/details");
        QCOMPARE(AdminPagesFixture::rowLabels(details),
            (QStringList { "Item ID", "Menace", "Scanner", "Tentatives", "Mis en quarantaine" }));
        QVERIFY(details->findChild<QLabel*>("quarantineValue")->textFormat() == Qt::PlainText);
        QCOMPARE(details->findChild<QLabel*>("quarantineBannerText")->text(), "Infecte");
        // Local time (the tests run in Europe/Paris), without the milliseconds.
        QCOMPARE(details->findChildren<QLabel*>("quarantineValue").last()->text(), "2026-03-07 14:05:09");

        AdminPagesFixture::button(details, "Liberer")->click();
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        QVERIFY(confirm);
        const QString message = confirm->findChild<QLabel*>("dialogMessage")->text();
        QVERIFY(message.contains(kInfected));
        QVERIFY(message.contains("Eicar-<b>Test</b>"));
        AdminPagesFixture::button(confirm, "Annuler")->click();
        QTRY_COMPARE(f.window->findChildren<AppDialog*>().size(), 1);
        QVERIFY(f.scans.service.requestsTo("POST", "/api/v1/admin/antivirus/release/:item").isEmpty());

        const int metricsReads = f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size();
        AdminPagesFixture::button(details, "Liberer")->click();
        confirm = f.dialog(AppDialogVariant::Destructive);
        AdminPagesFixture::button(confirm, "Liberer")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QCOMPARE(f.scans.service.requestsTo("POST", "/api/v1/admin/antivirus/release/:item").size(), 1);
        QTRY_COMPARE(f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size(), metricsReads + 1);
    }

    // The infected file is listed by name and folder without typing its id; inspecting
    // it names it, the release confirmation names it, and once released a message says
    // so and the list follows. Its folder opens from the list.
    void infectedFilesAreListedByNameAndReleased()
    {
        AdminPagesFixture f;
        QVERIFY(f.start(1000));
        auto files = std::make_shared<KnownFiles>();
        files->scans = &f.scans;
        auto* page = f.show(new AdminAntivirusPage(*f.scans.antivirus, {}, f.window.get()));
        page->setScannedItems(scannedItemsOf(files));
        QTRY_VERIFY(page->metrics().is<AntivirusMetricsLoaded>());
        QTRY_VERIFY(AdminPagesFixture::button(page, "Ouvrir le dossier"));
        QCOMPARE(page->findChild<QLabel*>("antivirusBlockedName")->text(), QString("facture-suspecte.txt"));
        QCOMPARE(page->findChild<QLabel*>("antivirusBlockedFolder")->text(), QString("Archives • Infecte"));
        AdminPagesFixture::button(page, "Ouvrir le dossier")->click();
        QCOMPARE(files->opened.size(), 1);
        QCOMPARE(files->opened.first().folderId, std::optional<QString>("arch"));

        page->findChild<AppButton*>("antivirusBlockedInspect")->click();
        AppDialog* details = f.dialog();
        QVERIFY(details);
        QTRY_VERIFY(details->findChild<QLabel*>("quarantineName"));
        QCOMPARE(AdminPagesFixture::rowLabels(details),
            (QStringList { "Item ID", "Nom", "Dossier", "Menace", "Scanner", "Tentatives", "Mis en quarantaine" }));
        QCOMPARE(details->findChild<QLabel*>("quarantineFolder")->text(), QString("Archives"));
        QTRY_VERIFY(AdminPagesFixture::button(details, "Liberer"));
        AdminPagesFixture::button(details, "Liberer")->click();
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        QVERIFY(confirm);
        QVERIFY(confirm->findChild<QLabel*>("dialogMessage")->text().startsWith("Le fichier « facture-suspecte.txt » (Archives)"));
        AdminPagesFixture::button(confirm, "Liberer")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QTRY_COMPARE(lastToast(f.window.get()), QString("« facture-suspecte.txt » est sorti de la quarantaine."));
        QTRY_VERIFY(!page->findChild<QWidget*>("antivirusBlockedRow"));
        QVERIFY(page->findChild<QLabel*>("antivirusBlockedNone"));
    }

    // Once "Liberer" has done its work the file's row shows its new state at once: it
    // leaves the list when the service now finds it clean, and otherwise stays marked as
    // released, whatever the cached tree still says of it.
    void aReleasedFileShowsItsNewState_data()
    {
        QTest::addColumn<std::optional<ScanStatus>>("verdict");
        QTest::addColumn<QString>("row");
        QTest::newRow("clean now") << std::optional(ScanStatus::Clean) << QString();
        QTest::newRow("still infected") << std::optional(ScanStatus::Infected)
                                        << QStringLiteral("Archives • Infecte • Libéré de la quarantaine");
        QTest::newRow("service not reached") << std::optional<ScanStatus>()
                                             << QStringLiteral("Archives • Infecte • Libéré de la quarantaine");
    }
    void aReleasedFileShowsItsNewState()
    {
        QFETCH(std::optional<ScanStatus>, verdict);
        QFETCH(QString, row);
        AdminPagesFixture f;
        QVERIFY(f.start(1000));
        auto* page = f.show(new AdminAntivirusPage(*f.scans.antivirus, {}, f.window.get()));
        page->setScannedItems(staleScannedItems(verdict));
        QTRY_VERIFY(page->findChild<QLabel*>("antivirusBlockedFolder"));
        QCOMPARE(page->findChild<QLabel*>("antivirusBlockedFolder")->text(), QString("Archives • Infecte"));
        page->findChild<AppButton*>("antivirusBlockedInspect")->click();
        AppDialog* details = f.dialog();
        QVERIFY(details);
        QTRY_VERIFY(AdminPagesFixture::button(details, "Liberer"));
        AdminPagesFixture::button(details, "Liberer")->click();
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        QVERIFY(confirm);
        AdminPagesFixture::button(confirm, "Liberer")->click();
        QTRY_COMPARE(lastToast(f.window.get()), QString("« facture-suspecte.txt » est sorti de la quarantaine."));
        const auto shownRows = [&] {
            QStringList rows;
            for (QLabel* label : page->findChildren<QLabel*>("antivirusBlockedFolder")) {
                if (label->isVisible())
                    rows << label->text();
            }
            return rows;
        };
        const QStringList expected = row.isEmpty() ? QStringList() : QStringList { row };
        QTRY_COMPARE(shownRows(), expected);
        // And it stays so once the list has been read again.
        QTRY_VERIFY(page->metrics().is<AntivirusMetricsLoaded>());
        QTRY_COMPARE(shownRows(), expected);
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
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTRY_VERIFY(page->metrics().is<AntivirusMetricsLoaded>());
        auto* field = page->findChild<AppTextField*>("antivirusItemField");
        field->setText("inconnu-42");
        field->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        AppDialog* details = f.dialog();
        QVERIFY(details);
        QVERIFY(details->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), "x");
        QCOMPARE(field->text(), QStringLiteral("inconnu-42"));
        QSignalSpy closed(details, &AppDialog::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(closed.count(), 1);
        QCoreApplication::processEvents();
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
        const int metricsReads = f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size();
        AdminPagesFixture::button(details, "Fermer")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());

        page->inspect();
        details = f.dialog();
        QTRY_VERIFY(AdminPagesFixture::button(details, "Re-scanner"));
        AdminPagesFixture::button(details, "Re-scanner")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QCOMPARE(f.scans.service.requestsTo("POST", "/api/v1/admin/antivirus/rescan/:item").size(), 1);
        QTRY_COMPARE(f.scans.service.requestsTo("GET", "/api/v1/admin/antivirus/metrics").size(), metricsReads + 1);
    }

    // "Désactiver" asks first (the client cannot undo it); a disabled rule offers only
    // "Supprimer".
    void disablingARuleAsksFirst()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        f.scans.scans->addRule(pagesJson(R"({"code":"IBAN","label":"IBAN <i>FR</i>"})"));
        auto* page = f.show(new AdminDlpRulesPage(*f.scans.dlp, {}, f.window.get()));
        QTRY_VERIFY(page->rules().is<DlpRulesLoaded>());
        QCOMPARE(page->findChild<QLabel*>("dlpRowTitle")->textFormat(), Qt::PlainText);
        auto* actions = page->findChild<QMenu*>("dlpRuleMenu");
        // A right click on the rule's title opens its actions as well.
        QLabel* title = page->findChild<QLabel*>("dlpRowTitle");
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, title->rect().center(), title->mapToGlobal(title->rect().center()));
        QApplication::sendEvent(title, &rightClick);
        QTRY_VERIFY(actions->isVisible());
        actions->close();
        AdminPagesFixture::trigger(actions, "Désactiver");
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        QVERIFY(confirm);
        AdminPagesFixture::button(confirm, "Annuler")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QVERIFY(f.scans.service.requestsTo("POST", "/api/v1/tenant/dlp/rules/:code/disable").isEmpty());

        AdminPagesFixture::trigger(actions, "Désactiver");
        confirm = f.dialog(AppDialogVariant::Destructive);
        AdminPagesFixture::button(confirm, "Désactiver")->click();
        QTRY_VERIFY(page->rules().is<DlpRulesLoaded>() && !page->rules().as<DlpRulesLoaded>()->rules.first().enabled);
        QTRY_VERIFY(page->findChild<QMenu*>("dlpRuleMenu") != actions);
        QStringList entries;
        for (QAction* action : page->findChild<QMenu*>("dlpRuleMenu")->actions())
            entries.append(action->text());
        QCOMPARE(entries, QStringList { "Supprimer" });
    }

    // A finding names its file by path, with its folder a click away; a file the cache
    // does not know keeps the id's start. Filtered, an empty list says which severity.
    void findingsNameTheirFiles()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        auto files = std::make_shared<KnownFiles>();
        files->scans = &f.scans;
        f.scans.scans->addFinding(
            pagesJson(R"({"id":"f1","ruleCode":"IBAN","severity":"HIGH","matchCount":2,"itemId":"d-alice-0042-iban"})"));
        f.scans.scans->addFinding(pagesJson(R"({"id":"f2","ruleCode":"CB","severity":"CRITICAL","itemId":"d-bob-unknown"})"));
        auto* page = f.show(new AdminDlpFindingsPage(*f.scans.dlp, {}, f.window.get()));
        page->setScannedItems(scannedItemsOf(files));
        QTRY_VERIFY(page->findChild<QAbstractButton*>("dlpOpenFolder"));
        QStringList subtitles;
        for (QLabel* label : page->findChildren<QLabel*>("dlpRowSubtitle"))
            subtitles.append(label->text().section(" • ", 0, 0));
        QCOMPARE(subtitles, (QStringList { "Finance / 2024 / rib.pdf", "item=d-bob-un…" }));
        page->findChild<QAbstractButton*>("dlpOpenFolder")->click();
        QCOMPARE(files->opened.size(), 1);

        f.scans.scans->addFinding(pagesJson(R"({"id":"f3","ruleCode":"X","severity":"MEDIUM","status":"DISMISSED"})"));
        AdminPagesFixture::trigger(page->filterMenu(), "Basse");
        QTRY_VERIFY(page->findings().is<DlpFindingsLoaded>() && page->findings().as<DlpFindingsLoaded>()->severity);
        QTRY_VERIFY(page->findChild<QLabel*>() != nullptr);
        bool said = false;
        for (QLabel* label : page->findChildren<QLabel*>())
            said = said || label->text().startsWith("Aucun finding ouvert de sévérité « Basse »");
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
        QCOMPARE(f.scans.service.lastRequest().rawQuery, "severity=HIGH&status=OPEN");
        QCOMPARE(page->findChild<QLabel*>("dlpRowTitle")->text(), QStringLiteral("IBAN — 2 match(s)"));
        QVERIFY(page->findChild<QLabel*>("dlpRowSubtitle")->text().startsWith(QStringLiteral("item=abc… • FLAG • ")));

        page->findChild<QAbstractButton*>("dlpResolve")->click();
        AppDialog* confirm = f.dialog(AppDialogVariant::Destructive);
        AdminPagesFixture::button(confirm, "Annuler")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QVERIFY(f.scans.service.requestsTo("PATCH", "/api/v1/tenant/dlp/findings/:id").isEmpty());

        page->findChild<QAbstractButton*>("dlpResolve")->click();
        confirm = f.dialog(AppDialogVariant::Destructive);
        AdminPagesFixture::button(confirm, "Marquer resolu")->click();
        QTRY_VERIFY(page->findings().is<DlpFindingsLoaded>() && page->findings().as<DlpFindingsLoaded>()->findings.isEmpty());
        QCOMPARE(f.scans.service.lastRequest().rawQuery, "severity=HIGH&status=OPEN");
    }
};

KORVANE_TEST(AdminScansPagesTest)
#include "admin_scans_pages_test.moc"
