/*
 * Runs the sharing policies and watermark pages in a shown window, with their cubits, data sources
 * and HTTP client talking to a fake service over TLS. A test first sets what the service holds,
 * then shows the page, waits until the load has brought up the controls, acts on them, and checks
 * the requests received, the field texts and the messages. The waits are needed because loads and
 * saves finish through the event loop, after the call that started them has returned.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "features/admin/application/sharing_policies_cubit.h"
#include "features/admin/application/watermark_cubit.h"
#include "features/admin/data/sharing_policies_admin_datasource.h"
#include "features/admin/data/watermark_admin_datasource.h"
#include "features/admin/presentation/admin_sharing_policies_page.h"
#include "features/admin/presentation/admin_watermark_page.h"
#include "l10n/app_l10n.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_tenant_admin.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include "features/collaboration/presentation/collaboration_widgets.h"
#include "design_system/controls/app_dialog.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Members are destroyed in reverse order: the window goes first with its page, then the data
// sources, the client they were built from, and the service last. Keep that order when adding a
// member, so that nothing outlives what it was built on.
struct AdminPagesFixture {
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeTenantAdmin> admin;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<SharingPoliciesAdminDatasource> policiesRemote;
    std::unique_ptr<WatermarkAdminDatasource> watermarkRemote;
    std::unique_ptr<QWidget> window;

    // Must succeed before anything else is used: on false the pointers are still null, hence the
    // QVERIFY around each call. The base URL is read only after the service has started.
    bool start(const QString& locale = QStringLiteral("fr"))
    {
        if (!service.start())
            return false;
        admin = std::make_unique<FakeTenantAdmin>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        policiesRemote = std::make_unique<SharingPoliciesAdminDatasource>(*client);
        watermarkRemote = std::make_unique<WatermarkAdminDatasource>(*client);
        window = std::make_unique<QWidget>();
        // A layout constructed with a widget installs itself on it and is owned by it; show()
        // relies on finding it through layout().
        new QVBoxLayout(window.get());
        // The locale is set before a test creates its page, and decides the language of the texts
        // compared later.
        AppL10n::provide(window.get(), locale);
        window->resize(900, 700);
        return true;
    }

    // Adding the page to the layout makes it a child of the window, which then owns it. The
    // template hands back the caller's own page type, so no cast is needed.
    template <typename Page>
    Page* show(Page* page)
    {
        window->layout()->addWidget(page);
        window->show();
        return page;
    }

    // Lists only the toasts active at the time of the call, so it has to be polled while a message
    // is awaited.
    QStringList toasts() const
    {
        QStringList messages;
        for (ToastView* toast : KorvaToast::of(window.get())->active())
            messages.append(toast->spec().message);
        return messages;
    }
};

} // namespace

// The sharing policies and watermark pages, driven through their controls against the
// fake service.
class AdminSettingsPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same check in both languages, since the expected error is a translated sentence.
    void policiesDaysCheckedBeforeSending_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("error");
        QTest::newRow("fr") << "fr" << "Saisissez un nombre entier entre 0 et 3650.";
        QTest::newRow("en") << "en" << "Enter a whole number between 0 and 3650.";
    }
    void policiesDaysCheckedBeforeSending()
    {
        QFETCH(QString, locale);
        QFETCH(QString, error);
        AdminPagesFixture f;
        QVERIFY(f.start(locale));
        // The unconfigured tenant is what makes the inherited note visible, and the 7 is what the
        // field must start with.
        f.admin->setPolicies(QJsonObject { { "tenantConfigured", false }, { "publicLinkDefaultExpiryDays", 7 } });
        SharingPoliciesAdminDatasource* remote = f.policiesRemote.get();
        auto* page = f.show(new AdminSharingPoliciesPage(
            { .makeCubit = [remote] { return std::make_unique<SharingPoliciesCubit>(*remote); }, .onBack = {} }));
        AppTextField* days = nullptr;
        QVERIFY(waitUntil([&] {
            // Looked up again on each poll, because the field may not exist, or may still be
            // hidden, before the load is done.
            days = page->findChild<AppTextField*>(QStringLiteral("sharingPoliciesDays"));
            return days && days->isVisible();
        }));
        QCOMPARE(days->text(), QStringLiteral("7"));
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("sharingPoliciesInheritedNote"))->isVisible());

        // Drops the requests of the load, so that an empty log after the click proves that nothing
        // was sent.
        f.service.clearLog();
        // One above the upper limit of 3650, so the page has to refuse it by itself.
        days->setText(QStringLiteral("3651"));
        page->findChild<AppButton*>(QStringLiteral("sharingPoliciesSave"))->click();
        // Lets the events queued by the click run before the error and the log are checked.
        QCoreApplication::processEvents();
        QCOMPARE(days->findChild<QLabel*>(QStringLiteral("supportingText"))->text(), error);
        QVERIFY(f.service.requests().isEmpty());

        // A valid value saves; the answer marks the organization configured and the field
        // keeps what was typed.
        days->setText(QStringLiteral(" 12 "));
        page->findChild<AppButton*>(QStringLiteral("sharingPoliciesSave"))->click();
        // The request alone is not enough: it reaches the service before the client has handled
        // the answer. The toast shows that the save has ended.
        QVERIFY(waitUntil([&] { return f.service.requests().size() == 1 && !f.toasts().isEmpty(); }));
        QCOMPARE(f.service.requests().first().jsonObject().value(u"publicLinkDefaultExpiryDays").toInt(), 12);
        QVERIFY(days->findChild<QLabel*>(QStringLiteral("supportingText"))->text() != error);
        QCOMPARE(days->text(), QStringLiteral(" 12 "));
        // The note was visible for the unconfigured tenant and goes away once the saved state is
        // shown, which may come after the toast.
        QVERIFY(waitUntil([&] { return !page->findChild<QWidget*>(QStringLiteral("sharingPoliciesInheritedNote"))->isVisible(); }));
    }

    // Back closes the page at once, edits or not: nothing is asked.
    void backLeavesAtOnceEvenWithEdits()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        f.admin->setPolicies(QJsonObject { { "publicLinkDefaultExpiryDays", 7 } });
        SharingPoliciesAdminDatasource* remote = f.policiesRemote.get();
        int backs = 0;
        auto* page = f.show(new AdminSharingPoliciesPage({ .makeCubit = [remote] { return std::make_unique<SharingPoliciesCubit>(*remote); },
            .onBack = [&backs] { ++backs; } }));
        AppTextField* days = nullptr;
        QVERIFY(waitUntil([&] {
            days = page->findChild<AppTextField*>(QStringLiteral("sharingPoliciesDays"));
            return days && days->isVisible();
        }));
        f.service.clearLog();
        // Differs from the loaded 7, so the page holds an unsaved edit when back is requested.
        days->setText(QStringLiteral("30"));
        auto* bar = page->findChild<CollaborationTopBar*>(QStringLiteral("sharingPoliciesTopBar"));
        // Invoked by name on the same thread, it runs before the call returns, so the counter can
        // be checked on the next line.
        QMetaObject::invokeMethod(bar, "backRequested");
        QCOMPARE(backs, 1);
        // Searched from the window, so a confirmation dialog opened anywhere below it would be
        // found.
        QVERIFY(!f.window->findChild<AppDialog*>());
        QVERIFY(f.service.requests().isEmpty());
    }

    // A refused save is told by the error snackbar: the presenter's title for the kind of
    // failure, the service's sentence below it.
    void aRefusedSaveShowsTheTitleAndTheServicesSentence_data()
    {
        // The page column picks the page to build, the status is what the service answers to the
        // save, and the title is what the user must read. A 400 gives the generic title on both
        // pages, while a 409 has a title of its own.
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        const QString generic = QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants.");
        const QString conflict = QStringLiteral("Cette opération entre en conflit avec l'état actuel.");
        QTest::newRow("watermark, invalid") << "watermark" << 400 << generic;
        QTest::newRow("watermark, conflict") << "watermark" << 409 << conflict;
        QTest::newRow("sharing policies, invalid") << "policies" << 400 << generic;
    }
    void aRefusedSaveShowsTheTitleAndTheServicesSentence()
    {
        QFETCH(QString, page);
        QFETCH(int, status);
        QFETCH(QString, title);
        AdminPagesFixture f;
        QVERIFY(f.start());
        // Both settings are prepared although a row shows a single page, which keeps the setup the
        // same for all rows.
        f.admin->setWatermark(QJsonObject { { "text", "Interne" }, { "opacity", 0.05 } });
        f.admin->setPolicies(QJsonObject { { "tenantConfigured", true }, { "publicLinkDefaultExpiryDays", 7 } });
        WatermarkAdminDatasource* watermark = f.watermarkRemote.get();
        SharingPoliciesAdminDatasource* policies = f.policiesRemote.get();
        // The casts give both branches one type: pointers to two different page classes have no
        // common type for the conditional operator.
        QWidget* shown = page == u"watermark"
            ? static_cast<QWidget*>(f.show(new AdminWatermarkPage(
                  { .makeCubit = [watermark] { return std::make_unique<WatermarkCubit>(*watermark); }, .onBack = {} })))
            : static_cast<QWidget*>(f.show(new AdminSharingPoliciesPage(
                  { .makeCubit = [policies] { return std::make_unique<SharingPoliciesCubit>(*policies); }, .onBack = {} })));
        const QString saveName = page == u"watermark" ? QStringLiteral("watermarkSave") : QStringLiteral("sharingPoliciesSave");
        AppButton* save = nullptr;
        // The lambda assigns the button it finds, so save is set for the click once the wait
        // succeeds.
        QVERIFY(waitUntil([&] { return (save = shown->findChild<AppButton*>(saveName)) && save->isVisible(); }));
        // Set after the load and just before the click, so that the refusal meets the save.
        f.admin->refuseNextChange(FakeResponse::error(status, QStringLiteral("Valeur refusée par la politique.")));
        save->click();
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(shown) != nullptr; }));
        ErrorSnackbar* bar = ErrorSnackbar::current(shown);
        // The title depends on the status, while the detail below is the service's sentence
        // unchanged.
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("snackbarTitle"))->text(), title);
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("snackbarDetail"))->text(), QStringLiteral("Valeur refusée par la politique."));
    }

    // Follows one text field through a load, an edit elsewhere on the page and a refused save: the
    // load fills it with "Interne", and neither later step may replace what was typed.
    void watermarkTextFilledOnceAndForbiddenSave()
    {
        AdminPagesFixture f;
        QVERIFY(f.start());
        f.admin->setWatermark(QJsonObject { { "text", "Interne" }, { "opacity", 0.05 } });
        WatermarkAdminDatasource* remote = f.watermarkRemote.get();
        auto* page = f.show(new AdminWatermarkPage(
            { .makeCubit = [remote] { return std::make_unique<WatermarkCubit>(*remote); }, .onBack = {} }));
        AppTextField* text = nullptr;
        QVERIFY(waitUntil([&] {
            text = page->findChild<AppTextField*>(QStringLiteral("watermarkText"));
            return text && text->isVisible();
        }));
        QCOMPARE(text->text(), QStringLiteral("Interne"));
        // The opacity is a fraction on the wire and a percentage on screen: 0.05 reads as 5 %.
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("watermarkOpacityLine"))->text(), QStringLiteral("Opacite : 5 %"));

        // An edit of another control republishes the state; the typed text stays.
        text->setText(QStringLiteral("Brouillon"));
        // The switch is set and its signal emitted by hand, so the page reacts as to a user's
        // toggle before the text is compared.
        page->findChild<AppListTile*>(QStringLiteral("watermarkEnabled"))->setSwitchValue(true);
        Q_EMIT page->findChild<AppListTile*>(QStringLiteral("watermarkEnabled"))->toggled(true);
        QCOMPARE(text->text(), QStringLiteral("Brouillon"));

        f.admin->refuseNextChange(FakeResponse::error(403, QStringLiteral("Forbidden")));
        page->findChild<AppButton*>(QStringLiteral("watermarkSave"))->click();
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(page) != nullptr; }));
        QStringList shown;
        // Collects the label texts so that a failing check can print what the snackbar really
        // showed.
        for (QLabel* label : ErrorSnackbar::current(page)->findChildren<QLabel*>())
            shown.append(label->text());
        QVERIFY2(shown.contains(QStringLiteral("Vous n'avez pas les droits nécessaires pour cette action.")), qPrintable(shown.join('|')));
        QCOMPARE(text->text(), QStringLiteral("Brouillon"));
        // The button must be usable again after the refusal, so that the user can retry.
        QVERIFY(page->findChild<AppButton*>(QStringLiteral("watermarkSave"))->isEnabled());
    }
};

KORVANE_TEST(AdminSettingsPagesTest)
#include "admin_settings_pages_test.moc"
