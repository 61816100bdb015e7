/*
 * Drives the settings widgets in real windows and checks what a user would see: the layout at
 * several widths, keyboard focus, dialogs, toasts and the pages that entries open. SettingsFixture
 * joins the cubits to preferences in memory, a scripted session and maintenance steps that record
 * their calls; its show() then builds a SettingsPage on them. Tests set the fixture's options
 * before show(), act through clicks, keys or emitted signals, and find widgets by object name. The
 * update, about, notifications, help and bug report tests build their widget directly, with
 * lambdas standing for the version, the clock or the opening of a link where one is needed.
 */
#include "auth_session/auth_cubit.h"
#include "services/auth/auth_repository.h"
#include "services/cleanup/discard_confirmation.h"
#include "core/common/clock.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/app_switch.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/theme/theme_cubit.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/data/biometric_service.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/settings/application/device_maintenance.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "features/settings/presentation/about_page.h"
#include "features/settings/presentation/bug_report_page.h"
#include "features/settings/presentation/help_pages.h"
#include "features/settings/presentation/notifications_settings_page.h"
#include "features/settings/presentation/settings_navigator.h"
#include "features/settings/presentation/settings_page.h"
#include "features/settings/presentation/settings_rail.h"
#include "features/settings/presentation/update_card.h"
#include "platform_adapter/in_memory_preferences.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QCoroSignal>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace korvane::test {

namespace {

// Answers from the user field without any network. An empty user makes restoreSession report
// nobody signed in; login needs the field to be set, as it reads the value directly.
class ScriptedSession final : public AuthRepository {
public:
    std::optional<AuthUser> user;
    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return *user; }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override { co_return user; }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }
};

// Reports no biometrics, which is what makes the app lock refuse to turn on in these tests.
class NoBiometrics final : public BiometricService {
public:
    QCoro::Task<bool> isAvailable() override { co_return false; }
};

// Toasts are looked up through the window, so any widget inside it can be passed. The cast is
// there because the lookup takes a widget that is not const. What comes back is the toasts active
// at this moment, so callers that wait for one call this again and again.
QStringList shownToasts(const QWidget* page)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(const_cast<QWidget*>(page)->window())->active())
        texts.append(toast->spec().message);
    return texts;
}

// Visibility is asked relative to the window: a card inside a hidden parent counts as hidden even
// if it was not hidden itself. A name that is not found gives false, so a missing widget and a
// hidden one read the same.
bool shownIn(const QWidget* root, const QString& name)
{
    const auto* child = root->findChild<QWidget*>(name);
    return child && child->isVisibleTo(root->window());
}

// Presses the destructive button of the dialog open over the window.
void answerDialog(QWidget* window, bool confirm)
{
    // The dialog need not exist yet when the signal that asks for it returns, so this runs the
    // event loop until it does.
    QTRY_VERIFY(window->findChild<AppDialog*>());
    auto* dialog = window->findChild<AppDialog*>();
    // Action 0 cancels and action 1 confirms. The signal is emitted directly, so neither the
    // button's place nor the focus matters.
    Q_EMIT qobject_cast<AppButton*>(dialog->actions().at(confirm ? 1 : 0))->clicked();
}

QCoro::Task<> noStep() { co_return; }

// A default outcome, from which the purge test reads 0 deleted rows in its toast.
QCoro::Task<LocalDataPurgeOutcome> purgeNothing() { co_return LocalDataPurgeOutcome {}; }

// The result is taken by value, so the coroutine keeps its own copy while the list is shared with
// the fixture.
QCoro::Task<UninstallCleanupResult> cleanupWith(QStringList* calls, UninstallCleanupResult result)
{
    calls->append(QStringLiteral("cleanup"));
    co_return result;
}

QCoro::Task<> signOutRecorded(QStringList* calls)
{
    calls->append(QStringLiteral("sign out"));
    co_return;
}

// Everything one SettingsPage needs, for the length of a test. The order of the members matters:
// preferences, biometrics and clock come before the cubits that are built on them, and window
// comes last, so it is destroyed first and takes the pages with it while the cubits they refer to
// still exist.
struct SettingsFixture {
    InMemoryPreferences preferences;
    ScriptedSession sessionRepository;
    // Built in the constructor's body, because the scripted user has to be in place first.
    std::unique_ptr<AuthCubit> session;
    LocaleCubit locale { preferences };
    NotificationsPreferencesCubit notifications { preferences };
    ThemeCubit theme { preferences };
    NoBiometrics biometrics;
    ManualClock clock;
    AppLockCubit appLock { preferences, biometrics, clock };
    // Records the cleanup and sign-out steps; the other maintenance steps leave no trace here.
    QStringList calls;
    // Read when the cleanup step runs, not when the steps are built, so a test can still change it
    // after construction.
    UninstallCleanupResult cleanup;
    std::unique_ptr<DeviceMaintenance> maintenance;
    // This function and the next one stay empty unless a test sets them, which it must do before
    // show() passes them to the page.
    std::function<std::optional<QString>(const QString&)> invitationToken;
    std::function<QWidget*(const QString&, std::function<void()>)> makeInvitationPage;
    // Read in show(): when false, the page receives an empty factory for the security page.
    bool withSecurityPage = false;
    // How many times the security page was opened.
    int securityOpenings = 0;
    QWidget window;

    explicit SettingsFixture(std::optional<AuthUser> user)
    {
        sessionRepository.user = std::move(user);
        session = std::make_unique<AuthCubit>(sessionRepository);
        // Runs the restore to its end, so the page is built on a settled session, signed in or
        // not.
        runTask(session->bootstrap());
        // A database that was not purged counts as a failed cleanup, so the fixture starts from
        // one that was.
        cleanup.databasePurged = true;
        maintenance = std::make_unique<DeviceMaintenance>(DeviceMaintenanceSteps {
            .stopSync = [] { return noStep(); },
            .resumeSync = [] {},
            .purge = [](DiscardConfirmation&) { return purgeNothing(); },
            .cleanup = [this](DiscardConfirmation&) { return cleanupWith(&calls, cleanup); },
            .signOut = [this] { return signOutRecorded(&calls); },
        });
        window.resize(1000, 700);
    }

    SettingsPage* show(int width)
    {
        auto* page = new SettingsPage(SettingsPageDependencies {
                                          .session = *session,
                                          .locale = locale,
                                          .notifications = notifications,
                                          .theme = theme,
                                          .appLock = &appLock,
                                          .biometrics = &biometrics,
                                          .maintenance = maintenance.get(),
                                          .version = [] { return InstalledVersion { "1.4.2", "57" }; },
                                          .makeSecurityPage = withSecurityPage
                                              ? SettingsPageFactory([this](std::function<void()>) {
                                                    // Counted when the page is made, which shows both
                                                    // that an entry opened it and that it did so once.
                                                    ++securityOpenings;
                                                    return new QWidget;
                                                })
                                              : SettingsPageFactory(),
                                          .makeE2eePage = [](std::function<void()>) { return new QWidget; },
                                          .makeAdminPage = [](std::function<void()>) { return new QWidget; },
                                          .invitationToken = invitationToken,
                                          .makeInvitationPage = makeInvitationPage,
                                      },
            &window);
        // The page sits in the window without a layout, so it keeps this width even when it is
        // 1200 and the window is 1000.
        page->resize(width, 700);
        window.show();
        page->show();
        // Lets the pending show and layout events run, so visibility and positions can be read as
        // soon as this returns.
        QCoreApplication::processEvents();
        return page;
    }
};

AuthUser userWith(const QString& tier, const QStringList& roles)
{
    AuthUser user;
    user.sub = QStringLiteral("u1");
    user.name = QStringLiteral("Jeanne Martin");
    user.email = QStringLiteral("jeanne@example.org");
    user.tenantTier = tier;
    user.roles = roles;
    return user;
}

// The call is counted before the wait, so a second check started during the first would show at
// once. The answer comes when the test fires the timer, which must outlive the task.
QCoro::Task<UpdateStatus> answerWhenTold(QTimer* release, int* calls, UpdateStatus status)
{
    ++*calls;
    co_await qCoro(release, &QTimer::timeout);
    co_return status;
}

} // namespace

class SettingsPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<QStringList>("cards");
        // The limit is 900: one pixel less and the cards are stacked without a rail, from 900 on
        // the rail shows one section at a time.
        QTest::newRow("899 stacks the cards") << 899 << true << false
                                              << QStringList { "accountCard", "preferencesCard", "securityCard",
                                                     "advancedCard", "aboutFooter" };
        QTest::newRow("900 shows the rail on Compte") << 900 << true << true << QStringList { "accountCard" };
        QTest::newRow("narrow signed out starts with preferences")
            << 600 << false << false
            << QStringList { "preferencesCard", "securityCard", "advancedCard", "aboutFooter" };
        // The wide layout still starts on Compte when nobody is signed in, but has no card to show
        // there, whereas the narrow one just leaves the account card out.
        QTest::newRow("wide signed out shows an empty Compte") << 1200 << false << true << QStringList {};
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, signedIn);
        QFETCH(bool, rail);
        QFETCH(QStringList, cards);
        SettingsFixture fixture(signedIn ? std::optional(userWith("STANDARD", {})) : std::nullopt);
        SettingsPage* page = fixture.show(width);
        QCOMPARE(shownIn(page, "settingsRail"), rail);
        QStringList shown;
        // The order of the names found comes from this loop, not from places on the screen, so the
        // expected lists follow the same order.
        for (const char* name : { "accountCard", "preferencesCard", "securityCard", "advancedCard", "aboutFooter" }) {
            if (shownIn(page, name))
                shown << name;
        }
        QCOMPARE(shown, cards);
        // The account entry is the checked one in both wide rows, signed in or not.
        if (rail)
            QVERIFY(page->findChild<SettingsRailEntry*>("railEntry-account")->isChecked());
    }

    // A pasted invitation link opens its invitation over the settings, whose back action
    // returns to them; a text holding no invitation keeps the dialog open with a hint.
    void joiningAnOrganizationOpensItsInvitation()
    {
        SettingsFixture fixture(userWith("STANDARD", {}));
        std::function<void()> leave;
        // Accepts text ending in /invitations/tok-42 and turns away everything else, so the test
        // controls which input counts as an invitation.
        fixture.invitationToken = [](const QString& typed) -> std::optional<QString> {
            return typed.endsWith(QStringLiteral("/invitations/tok-42")) ? std::optional<QString>(QStringLiteral("tok-42"))
                                                                           : std::nullopt;
        };
        fixture.makeInvitationPage = [&leave](const QString& token, std::function<void()> back) -> QWidget* {
            // The back action is kept so the test can call it later, as the invitation page would.
            leave = std::move(back);
            auto* page = new QLabel(QStringLiteral("invitation ") + token);
            page->setObjectName(QStringLiteral("invitationStandIn"));
            return page;
        };
        SettingsPage* page = fixture.show(1200);
        auto* entry = page->findChild<AppListTile*>("joinOrganizationEntry");
        QVERIFY(entry && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        AppTextField* field = nullptr;
        // The field belongs to a dialog over the window, so it is searched from the window, and it
        // may appear some time after the click.
        QVERIFY(waitUntil([&] { return (field = fixture.window.findChild<AppTextField*>("invitationLinkField")) != nullptr; }));
        QTest::keyClicks(field->lineEdit(), QStringLiteral("bonjour"));
        // "bonjour" yields no token, so Return must leave the dialog open with the hint; the same
        // field is used again below.
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(field->findChild<QLabel*>("supportingText")->text(),
            QStringLiteral("Collez le lien d'invitation reçu par e-mail, ou son code."));
        // setText replaces the first text. Typing would have added the link after "bonjour".
        field->lineEdit()->setText(QStringLiteral("https://share.example.com/invitations/tok-42"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QLabel* invitation = nullptr;
        // Being created and being shown are two moments, so both are awaited.
        QVERIFY(waitUntil([&] {
            invitation = page->findChild<QLabel*>("invitationStandIn");
            return invitation && invitation->isVisible();
        }));
        QCOMPARE(invitation->text(), QStringLiteral("invitation tok-42"));
        leave();
        // The entry was made before the invitation opened, so seeing it again shows that the same
        // settings came back.
        QVERIFY(waitUntil([&] { return entry->isVisible(); }));
    }

    void railSelectsASectionAndTheFooterFollowsAdvanced()
    {
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(1200);
        QTest::mouseClick(page->findChild<SettingsRailEntry*>("railEntry-advanced"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(shownIn(page, "advancedCard"));
        QVERIFY(!shownIn(page, "accountCard"));
        // The footer joins version 1.4.2 and build 57 from the fixture as v1.4.2+57, followed by
        // the host.
        QCOMPARE(page->findChild<QLabel*>("aboutFooter")->text(), SettingsPage::versionFooter("v1.4.2+57", "api.example.org"));
    }

    // From the rail, the arrows change the section and Tab goes on into its card, with no
    // invisible stop on the scrolling area between them.
    void keyboardGoesFromTheRailIntoTheCard()
    {
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(1200);
        fixture.window.activateWindow();
        // Focus goes to a widget once its window is active. Without this wait
        // QApplication::focusWidget() could still be null.
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        auto* account = page->findChild<SettingsRailEntry*>("railEntry-account");
        account->setFocus(Qt::TabFocusReason);
        QTest::keyClick(account, Qt::Key_Down);
        // Moving with the arrow selects the section at once; no Return or Space is needed.
        QVERIFY(page->findChild<SettingsRailEntry*>("railEntry-preferences")->isChecked());
        QVERIFY(waitUntil([&] { return shownIn(page, "preferencesCard"); }));
        // The key goes to whichever widget has the focus now, since the arrow has moved it away
        // from the account entry.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* card = nullptr;
        // Several widgets may carry this name, so the search keeps the one on the screen.
        for (QWidget* candidate : page->findChildren<QWidget*>("preferencesCard")) {
            if (candidate->isVisible())
                card = candidate;
        }
        QVERIFY(card);
        // On failure the message gives the class of the widget that took the focus instead, which
        // points to an unwanted tab stop.
        QVERIFY2(card->isAncestorOf(QApplication::focusWidget()), QApplication::focusWidget()->metaObject()->className());
    }

    // The account's two outlined buttons stand apart, at every width the card takes.
    void accountButtonsStandApart_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("rail beside") << 1200;
        QTest::newRow("stacked") << 700;
    }
    void accountButtonsStandApart()
    {
        QFETCH(int, width);
        SettingsFixture fixture(userWith("STANDARD", {}));
        fixture.withSecurityPage = true;
        SettingsPage* page = fixture.show(width);
        QAbstractButton* profile = nullptr;
        QAbstractButton* password = nullptr;
        // Buttons are searched again at each try, and hidden ones are passed over, until both have
        // been seen on the screen.
        QVERIFY(waitUntil([&] {
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
                if (!button->isVisible())
                    continue;
                if (button->objectName() == u"editProfile")
                    profile = button;
                if (button->objectName() == u"editPassword")
                    password = button;
            }
            return profile && password;
        }));
        // Both rectangles are mapped to the page, so they can be compared even if the buttons have
        // different parents.
        const QRect left(profile->mapTo(page, QPoint(0, 0)), profile->size());
        const QRect right(password->mapTo(page, QPoint(0, 0)), password->size());
        // QRect::right() is the last pixel inside the button, so a difference of 7 leaves 6 free
        // pixels: with 199 and 206, pixels 200 to 205 are empty. Buttons placed one above the
        // other would fail as well.
        QVERIFY2(right.left() - left.right() > 6, qPrintable(QStringLiteral("%1 .. %2").arg(left.right()).arg(right.left())));
    }

    // Both account buttons and the security card's entry open the one account security page.
    void accountButtonsOpenTheSecurityPage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("profile") << "editProfile";
        QTest::newRow("password") << "editPassword";
        QTest::newRow("account security") << "accountSecurityEntry";
    }
    void accountButtonsOpenTheSecurityPage()
    {
        QFETCH(QString, entry);
        SettingsFixture fixture(userWith("STANDARD", {}));
        fixture.withSecurityPage = true;
        SettingsPage* page = fixture.show(700);
        QWidget* button = nullptr;
        QVERIFY(waitUntil([&] { return (button = page->findChild<QWidget*>(entry)) != nullptr; }));
        // Buttons are pressed through click(), which does not depend on their place; any other
        // kind of entry receives a real mouse click.
        if (auto* pressable = qobject_cast<QAbstractButton*>(button))
            pressable->click();
        else
            QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(fixture.securityOpenings, 1);
    }

    // A clicked entry shows no focus ring; one the keys reach does.
    void railEntriesRingOnlyForTheKeyboard()
    {
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(1200);
        fixture.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        auto* account = page->findChild<SettingsRailEntry*>("railEntry-account");
        auto* preferences = page->findChild<SettingsRailEntry*>("railEntry-preferences");
        QTest::mouseClick(account, Qt::LeftButton);
        // The click does give the focus; the ring alone is left out. Both halves matter, as the
        // arrow key below needs the focus to be here.
        QVERIFY(account->hasFocus());
        QVERIFY(!account->showsFocusRing());
        QTest::keyClick(account, Qt::Key_Down);
        QVERIFY(preferences->hasFocus());
        QVERIFY(preferences->showsFocusRing());
        // Going back to the mouse removes the ring from the entry that had it and adds none to the
        // clicked one.
        QTest::mouseClick(account, Qt::LeftButton);
        QVERIFY(!account->showsFocusRing());
        QVERIFY(!preferences->showsFocusRing());
        // Focusing a widget that already has the focus sends no new event, so it is cleared first
        // for the keyboard reason to be seen.
        account->clearFocus();
        account->setFocus(Qt::BacktabFocusReason);
        QVERIFY(account->showsFocusRing());
    }

    // A page opened from an entry and left again, by its back arrow or by Escape, gives
    // the focus back to that entry, so the keyboard goes on where it was.
    void leavingAPageGivesTheFocusBackToItsEntry_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("back arrow") << false;
        QTest::newRow("Escape") << true;
    }
    void leavingAPageGivesTheFocusBackToItsEntry()
    {
        QFETCH(bool, byEscape);
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(1200);
        fixture.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        // The notifications entry belongs to the preferences section, which has to be selected
        // before the entry can be visible.
        QTest::mouseClick(page->findChild<SettingsRailEntry*>("railEntry-preferences"), Qt::LeftButton);
        AppListTile* entry = nullptr;
        QVERIFY(waitUntil([&] {
            // Tiles with the same name may exist in a hidden section, so the visible one is taken.
            for (AppListTile* tile : page->findChildren<AppListTile*>("notificationsEntry")) {
                if (tile->isVisible())
                    entry = tile;
            }
            return entry != nullptr;
        }));
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        NotificationsSettingsPage* opened = nullptr;
        QVERIFY(waitUntil([&] { return (opened = page->findChild<NotificationsSettingsPage*>()) && opened->isVisible(); }));
        // The entry must be hidden while the page is open, or waiting for it to be visible further
        // down would prove nothing.
        QVERIFY(!entry->isVisible());
        if (byEscape) {
            QWidget* focused = QApplication::focusWidget();
            // Escape is sent to the focused widget, so opening the page must have brought the
            // focus inside it.
            QVERIFY(focused && opened->isAncestorOf(focused));
            QTest::keyClick(focused, Qt::Key_Escape);
        } else {
            QTest::mouseClick(opened->findChild<QAbstractButton*>("backButton"), Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return entry->isVisible(); }));
        // Compared with the very tile the test started from, which therefore has to survive the
        // visit to the page.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry));
    }

    // The question of an entry clicked with the pointer ("Se déconnecter"), answered
    // "Annuler" or left with Escape, gives the focus back to that entry rather than to
    // the page's first button.
    void aClickedEntrysQuestionGivesTheFocusBack_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Annuler") << false;
        QTest::newRow("Escape") << true;
    }
    void aClickedEntrysQuestionGivesTheFocusBack()
    {
        QFETCH(bool, byEscape);
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(1200);
        fixture.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        AppListTile* entry = nullptr;
        QVERIFY(waitUntil([&] {
            // As with the notifications entry, the visible tile is chosen among those of this
            // name.
            for (AppListTile* tile : page->findChildren<AppListTile*>("logoutTile")) {
                if (tile->isVisible())
                    entry = tile;
            }
            return entry != nullptr;
        }));
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(fixture.window.findChild<AppDialog*>());
        auto* dialog = fixture.window.findChild<AppDialog*>();
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->actions().at(0), Qt::LeftButton);
        // Waits until the dialog no longer exists, because the focus comes back as part of closing
        // it.
        QTRY_VERIFY(!fixture.window.findChild<AppDialog*>());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(entry));
        // Neither the cleanup nor the sign-out step of the maintenance may have run after a
        // refusal.
        QVERIFY(fixture.calls.isEmpty());
        // Reached with the pointer, it shows no focus ring, as before the question.
        const QColor edge = entry->grab().toImage().pixelColor(2, entry->height() / 2);
        // Without focus the entry surely draws no ring. An equal pixel, 2 in from the left edge at
        // half height, shows that it drew none with the focus either.
        entry->clearFocus();
        QCOMPARE(entry->grab().toImage().pixelColor(2, entry->height() / 2), edge);
    }

    void entriesFollowTierAndRole_data()
    {
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("keys");
        QTest::addColumn<bool>("admin");
        QTest::newRow("STANDARD") << "STANDARD" << QStringList {} << true << false << false;
        // The keys entry follows the tier: it shows for this one and for BUSINESS, not for
        // STANDARD. The admin entry follows the roles, and either of the two admin roles is
        // enough.
        QTest::newRow("QUORELLE") << "QUORELLE" << QStringList {} << true << true << false;
        QTest::newRow("TENANT_ADMIN") << "STANDARD" << QStringList { "TENANT_ADMIN" } << true << false << true;
        QTest::newRow("SUPER_ADMIN") << "BUSINESS" << QStringList { "SUPER_ADMIN" } << true << true << true;
        // When signedIn is false the test builds no user, so neither this tier nor this role
        // reaches the page: without a session both entries stay hidden.
        QTest::newRow("signed out") << "QUORELLE" << QStringList { "SUPER_ADMIN" } << false << false << false;
    }
    void entriesFollowTierAndRole()
    {
        QFETCH(QString, tier);
        QFETCH(QStringList, roles);
        QFETCH(bool, signedIn);
        QFETCH(bool, keys);
        QFETCH(bool, admin);
        SettingsFixture fixture(signedIn ? std::optional(userWith(tier, roles)) : std::nullopt);
        SettingsPage* page = fixture.show(700);
        QCOMPARE(shownIn(page, "e2eeEntry"), keys);
        QCOMPARE(shownIn(page, "adminEntry"), admin);
    }

    void appLockWithoutBiometricsWarnsAndStaysOff()
    {
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(700);
        auto* lock = page->findChild<AppListTile*>("appLockSwitch");
        // Emits what the tile would send after a user's press, so the page has to answer with the
        // warning and put the switch back.
        Q_EMIT lock->toggled(true);
        QTRY_VERIFY(shownToasts(page).contains("Aucune biométrie configurée sur cet appareil."));
        QVERIFY(!fixture.appLock.state().enabled);
        // The tile is looked up again at each try, in case the page has rebuilt it since the
        // signal.
        QTRY_VERIFY(!page->findChild<AppListTile*>("appLockSwitch")->findChild<AppSwitch*>()->isChecked());
    }

    void subtitlesOfConflictsAndLock()
    {
        // Zero has a sentence of its own; from one on the number is put into the common text.
        QCOMPARE(SettingsPage::conflictsSubtitle(0), QStringLiteral("Aucun conflit"));
        QCOMPARE(SettingsPage::conflictsSubtitle(1), QStringLiteral("1 conflit(s) à résoudre"));
        QCOMPARE(SettingsPage::conflictsSubtitle(12), QStringLiteral("12 conflit(s) à résoudre"));
        // Whole minutes, rounded down: 299 seconds are 4 minutes and 59 seconds, so the text says
        // 4.
        QCOMPARE(SettingsPage::appLockSubtitle(true, std::chrono::seconds(299)),
            QStringLiteral("Verrouillage après 4 min en arrière-plan"));
    }

    void refusedLanguageWriteKeepsTheStoredChoice()
    {
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(700);
        auto* language = page->findChild<QComboBox*>("languageSelect");
        QCOMPARE(language->currentText(), QStringLiteral("Français"));
        fixture.preferences.setFailWrites(true);
        // Setting the index does not emit activated, which Qt keeps for the user's own choice, so
        // the two lines together play one selection of English.
        language->setCurrentIndex(0);
        Q_EMIT language->activated(0);
        // The list was on English a moment ago, so it has to be set back to the stored language
        // after the refusal.
        QTRY_COMPARE(page->findChild<QComboBox*>("languageSelect")->currentText(), QStringLiteral("Français"));
        fixture.preferences.setFailWrites(false);
        // Looked up again, since the refused write may have replaced the widget behind the earlier
        // pointer.
        language = page->findChild<QComboBox*>("languageSelect");
        Q_EMIT language->activated(0);
        QCOMPARE(fixture.locale.state(), QStringLiteral("en"));
        QTRY_COMPARE(page->findChild<QComboBox*>("languageSelect")->currentText(), QStringLiteral("English"));
    }

    void purgeReportsTheRowsItDeleted()
    {
        SettingsFixture fixture(userWith("STANDARD", {}));
        SettingsPage* page = fixture.show(700);
        Q_EMIT page->findChild<AppListTile*>("purgeEntry")->clicked();
        answerDialog(&fixture.window, true);
        // The number is the default outcome of purgeNothing passed on to the toast; the text is
        // used for zero as well.
        QTRY_VERIFY(shownToasts(page).contains("0 lignes supprimées. Re-sync au prochain démarrage."));
    }

    void unlinkOutcomes_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("toast");
        // A cancelled question leaves the list empty: the page asks before any recorded step
        // starts, so there is nothing to undo. The empty toast text means that none is awaited.
        QTest::newRow("cancelled") << false << QStringList {} << QStringList {} << QString();
        // With nothing failed and the database purged by the fixture's default, both steps run and
        // the toast confirms it.
        QTest::newRow("clean") << true << QStringList {} << QStringList { "cleanup", "sign out" }
                               << "Cet appareil a été dissocié.";
        // A folder that could not be deleted stops the sequence after the cleanup: no sign-out is
        // recorded and the toast names the folder.
        QTest::newRow("failed folder") << true << QStringList { "/home/u/Korvane" } << QStringList { "cleanup" }
                                       << "Échec de la dissociation : dossier « /home/u/Korvane » non supprimé. Ce PC "
                                          "reste associé à votre compte et la synchronisation a repris.";
    }
    void unlinkOutcomes()
    {
        QFETCH(bool, confirm);
        QFETCH(QStringList, failed);
        QFETCH(QStringList, calls);
        QFETCH(QString, toast);
        SettingsFixture fixture(userWith("STANDARD", {}));
        // Set after the fixture is built, which works because the cleanup step reads the field
        // when it runs.
        fixture.cleanup.failed = failed;
        SettingsPage* page = fixture.show(700);
        Q_EMIT page->findChild<AppListTile*>("unlinkEntry")->clicked();
        answerDialog(&fixture.window, confirm);
        // The toast marks the end of the unlinking, so the calls are compared after it. The
        // cancelled row has no such mark and relies on the events processed below.
        if (!toast.isEmpty())
            QTRY_VERIFY(shownToasts(page).contains(toast));
        QCoreApplication::processEvents();
        QCOMPARE(fixture.calls, calls);
    }

    void updateCardStatesAndOneCheckAtATime()
    {
        // Decides when the check ends: until it is started, the card stays in its checking state.
        QTimer release;
        release.setSingleShot(true);
        int calls = 0;
        // The address is plain http on purpose, for the refusal at the end of the test.
        UpdateStatus answer = UpdateAvailable { ReleaseManifest { .version = "2.0.0", .notes = "Corrections" },
            "http://releases.example.org/korvane.msix" };
        QStringList opened;
        QWidget window;
        // The second function records each address it is asked to open and reports success, so an
        // error toast in this test cannot come from a failed opening.
        auto* card = new UpdateCard([&] { return answerWhenTold(&release, &calls, answer); },
            [&](const QUrl& url) {
                opened << url.toString();
                return true;
            },
            &window);
        window.show();
        auto* tile = card->findChild<AppListTile*>("updateTile");
        auto* check = card->findChild<AppButton*>("updateCheck");
        // Reads the label afresh at each call, so it follows the tile through its states.
        const auto subtitle = [tile] { return tile->findChild<QLabel*>("tileSubtitle")->text(); };
        QCOMPARE(subtitle(), QStringLiteral("Vérifiez si une version plus récente est publiée."));
        QTest::mouseClick(check, Qt::LeftButton);
        // The first check is still waiting for the timer, so this second press must start nothing:
        // the count stays at 1.
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!check->isEnabled());
        QCOMPARE(calls, 1);
        QCOMPARE(subtitle(), QStringLiteral("Vérification en cours…"));
        // The single timeout resumes the waiting answer, and the card moves on to the available
        // version.
        release.start(0);
        QTRY_VERIFY(card->findChild<AppButton*>("updateInstall")->isVisibleTo(&window));
        QCOMPARE(subtitle(), QStringLiteral("Version 2.0.0 disponible."));
        QCOMPARE(card->findChild<QLabel*>("updateNotes")->text(), QStringLiteral("Corrections"));
        // The install button takes the place of the check button once a version is found.
        QVERIFY(!check->isVisibleTo(&window));
        // Only an HTTPS installer address goes to the browser.
        Q_EMIT card->findChild<AppButton*>("updateInstall")->clicked();
        // The opening function was not even called, so the card itself turned the address down
        // before showing the toast.
        QVERIFY(opened.isEmpty());
        QVERIFY(shownToasts(card).contains("Impossible d'ouvrir le téléchargement. Réessayez."));
    }

    void updateSubtitles_data()
    {
        // An index into the array of statuses in the test, because the status values themselves
        // are not used as column data.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("up to date") << 0 << "Vous utilisez la dernière version.";
        QTest::newRow("available") << 1 << "Version 2.0.0 disponible.";
        QTest::newRow("failed") << 2
                                << "Impossible de vérifier les mises à jour. Vérifiez votre connexion et réessayez.";
    }
    void updateSubtitles()
    {
        QFETCH(int, kind);
        QFETCH(QString, subtitle);
        const UpdateStatus statuses[] = { UpdateUpToDate {}, UpdateAvailable { ReleaseManifest { .version = "2.0.0" }, {} },
            UpdateCheckFailed {} };
        QCOMPARE(UpdateCard::subtitleFor(statuses[kind], false), subtitle);
        // While a check is running its text does not depend on an earlier result, so no status is
        // given.
        QCOMPARE(UpdateCard::subtitleFor(std::nullopt, true), QStringLiteral("Vérification en cours…"));
    }

    // The about page's brand shows the product's logo picture at 80 by 80.
    void aboutPageShowsTheLogo()
    {
        AboutPage page(ProductTexts {}, [] { return InstalledVersion { "1.4.2", "57" }; }, {});
        page.show();
        auto* logo = page.findChild<QLabel*>("brandLogo");
        QVERIFY(logo);
        QCOMPARE(logo->size(), QSize(80, 80));
        const QPixmap asset = brand::logo();
        // A null picture would make the comparison below meaningless, so the logo's presence is
        // checked first.
        QVERIFY(!asset.isNull());
        // The label is 80 by 80 in logical units, so the picture is scaled by the screen's ratio:
        // at a ratio of 2 a square logo gives 160 by 160 pixels. Both images are converted to one
        // format, so the comparison is about pixels and not about how they are stored.
        const QImage expected = asset.scaled(QSize(80, 80) * logo->devicePixelRatioF(), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(logo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }

    void categoriesWaitForTheGlobalSwitch()
    {
        InMemoryPreferences preferences;
        NotificationsPreferencesCubit cubit(preferences);
        cubit.load();
        // One category is off before the page is built, so the test can tell a category that keeps
        // its value from one that merely copies the global switch.
        cubit.setShares(false);
        NotificationsSettingsPage page(cubit);
        page.show();
        Q_EMIT page.findChild<AppListTile*>("notifGlobal")->toggled(false);
        auto* shares = page.findChild<AppListTile*>("notifShares");
        // With the global switch off, a category cannot be changed but still shows its own value:
        // shares off, quotas on.
        QVERIFY(!shares->isEnabled());
        QVERIFY(!shares->findChild<AppSwitch*>()->isChecked());
        QVERIFY(page.findChild<AppListTile*>("notifQuotas")->findChild<AppSwitch*>()->isChecked());
        Q_EMIT page.findChild<AppListTile*>("notifGlobal")->toggled(true);
        QVERIFY(shares->isEnabled());
        // Turning the global switch on again enables the category without turning it on.
        QVERIFY(!shares->findChild<AppSwitch*>()->isChecked());
        // A refused write leaves the switch on its stored value.
        preferences.setFailWrites(true);
        // The switch is moved first and the tile's signal sent after it, as a press would do, so
        // the page has something to put back.
        shares->findChild<AppSwitch*>()->setChecked(true);
        Q_EMIT shares->toggled(true);
        QVERIFY(!shares->findChild<AppSwitch*>()->isChecked());
    }

    void helpShowsCategoriesResultsAndArticles()
    {
        QWidget window;
        auto* help = new HelpPage(ProductTexts {});
        // The help page goes into a navigator because an opened article is shown there, beside the
        // page and not inside it.
        auto* navigator = new SettingsNavigator(help, &window);
        navigator->resize(900, 700);
        window.show();
        auto* search = help->findChild<AppTextField*>("helpSearch");
        // Spaces are treated as no search: the categories stay and no message about missing
        // results appears.
        search->setText(QStringLiteral("   "));
        QVERIFY(shownIn(help, "helpCategories"));
        QVERIFY(!help->findChild<EmptyState*>("helpNoResult"));
        search->setText(QStringLiteral("PARTAGE"));
        // The same seven articles as in the catalog's own test; the word is plural here and
        // singular for the one result below.
        QCOMPARE(help->findChild<QLabel*>("helpResultCount")->text(), QStringLiteral("7 résultats"));
        search->setText(QStringLiteral("lien public"));
        QCOMPARE(help->findChild<QLabel*>("helpResultCount")->text(), QStringLiteral("1 résultat"));
        search->setText(QStringLiteral("edition"));
        // An accent left out is enough to find nothing, which brings up the empty state.
        QTRY_VERIFY(shownIn(help, "helpNoResult"));
        search->setText(QStringLiteral("chiffrement"));
        // The results may be filled in after the text is set, so the tile is awaited before it is
        // pressed.
        QTRY_VERIFY(help->findChild<AppListTile*>("helpResult-e2ee"));
        Q_EMIT help->findChild<AppListTile*>("helpResult-e2ee")->clicked();
        auto* article = qobject_cast<SettingsFrame*>(navigator->currentWidget());
        QCOMPARE(article->objectName(), QStringLiteral("helpArticleView"));
        // The bar shows the title of the article's category, not that of the article.
        QCOMPARE(article->findChild<QLabel*>("pageTitle")->text(), QStringLiteral("Sécurité"));
        Q_EMIT article->findChild<QAbstractButton*>("backButton")->clicked();
        // The same page object comes back, still holding the search, so the reader returns to the
        // results they left.
        QCOMPARE(navigator->currentWidget(), help);
        QCOMPARE(search->text(), QStringLiteral("chiffrement"));
    }

    void bugReportSendsOneEncodedMail()
    {
        QWidget window;
        QList<QUrl> opened;
        // Captured by reference, so changing it later makes the same opening function report a
        // failure.
        bool mailAppPresent = true;
        auto* page = new BugReportPage(
            ProductTexts {}, [] { return InstalledVersion { "1.4.2", "57" }; }, {},
            [&](const QUrl& url) {
                opened << url;
                return mailAppPresent;
            },
            [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); }, &window);
        page->resize(800, 900);
        window.show();
        auto* subject = page->findChild<AppTextField*>("bugSubject");
        auto* description = page->findChild<AppTextField*>("bugDescription");
        subject->setText(QStringLiteral("   "));
        // Blank fields stop the sending before any link is opened, and both errors show after a
        // single press.
        Q_EMIT page->findChild<AppButton*>("bugSend")->clicked();
        QVERIFY(opened.isEmpty());
        QCOMPARE(subject->findChild<QLabel*>("supportingText")->text(), QStringLiteral("Sujet obligatoire"));
        QCOMPARE(description->findChild<QLabel*>("supportingText")->text(), QStringLiteral("Description obligatoire"));
        subject->setText(QStringLiteral("  a&cc=x@y sync "));
        description->setText(QStringLiteral("Rien ne part."));
        Q_EMIT page->findChild<AppButton*>("bugSend")->clicked();
        // The refused press above added nothing, so the list holds this one mail.
        QCOMPARE(opened.size(), 1);
        const QByteArray encoded = opened.first().toEncoded();
        // The subject gets its prefix and loses its outer spaces. The & and = typed in it are
        // escaped, so the mail has no extra recipient.
        QVERIFY2(encoded.startsWith("mailto:support@example.org?subject=%5BKorvane%20desktop%5D%20a%26cc%3Dx%40y%20sync&body="),
            encoded.constData());
        // The body is encoded as well: the plus between version and build becomes %2B and the line
        // break %0A.
        QVERIFY(encoded.contains("Version%20%3A%201.4.2%2B57%0A"));
        // The given time has no milliseconds, and the report still prints three digits for them.
        QVERIFY(encoded.contains("Horodatage%20%3A%202026-03-04T09%3A05%3A07.000%0A"));
        // From here on opening the link fails, so the page has to offer another way: copying the
        // report and sending it by hand.
        mailAppPresent = false;
        Q_EMIT page->findChild<AppButton*>("bugSend")->clicked();
        QVERIFY(shownToasts(page).contains(
            "Aucun client e-mail configuré. Utilisez « Copier le rapport » et envoyez-le à support@example.org."));
        Q_EMIT page->findChild<AppListTile*>("bugDiagToggle")->toggled(false);
        // Turning the diagnostics off takes them out of the report and hides their preview, so
        // what is shown matches what would be sent.
        QVERIFY(!page->composeReport().contains("--- Diagnostic"));
        QVERIFY(!page->findChild<QLabel*>("bugDiagPreview")->isVisibleTo(&window));
    }
};

KORVANE_TEST(SettingsPagesTest)

} // namespace korvane::test

#include "settings_pages_test.moc"
