/*
 * Shows the settings as cards: all of them in one column when the page is narrow, or one section
 * at a time beside a rail when it is wide. The cards keep no state. A change in a holder queues a
 * rebuild, which drops the old cards and makes new ones from the holders and from whichever
 * optional dependencies are set. Controls write to the holders through writePreference or through
 * coroutines started with fireAndForget. Entries push further pages on the navigator, whose root
 * holds the bar, the rail and the scrolled cards, and those pages go back by calling a callback
 * that pops them.
 */
#include "features/settings/presentation/settings_page.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/text_label.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_cubit.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/settings/application/locale_cubit.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "features/settings/application/settings_log.h"
#include "features/settings/presentation/about_page.h"
#include "features/settings/presentation/bug_report_page.h"
#include "features/settings/presentation/help_pages.h"
#include "features/settings/presentation/notifications_settings_page.h"
#include "features/settings/presentation/preference_write.h"
#include "features/settings/presentation/settings_navigator.h"
#include "features/settings/presentation/settings_rail.h"
#include "features/sync/application/conflicts_count_cubit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The keys are the ones sectionBody compares against. A section added here without a branch there
// would show the advanced card, which is what sectionBody returns for a key it does not match.
const QList<SettingsRail::Entry>& settingsSections()
{
    static const QList<SettingsRail::Entry> sections {
        { SettingsPage::account, AppIconGlyph::Person, QStringLiteral("Compte") },
        { SettingsPage::preferences, AppIconGlyph::Tune, QStringLiteral("Préférences") },
        { SettingsPage::security, AppIconGlyph::Shield, QStringLiteral("Sécurité") },
        { SettingsPage::advanced, AppIconGlyph::Storage, QStringLiteral("Avancé") },
    };
    return sections;
}

// A code without a label is shown as it is, so a further supported language still gets an entry:
// "de" would be listed as "de".
QString languageLabel(const QString& code)
{
    if (code == QLatin1String("en"))
        return QStringLiteral("English");
    if (code == QLatin1String("fr"))
        return QStringLiteral("Français");
    return code;
}

// The value is set before the caller connects to toggled, so filling in the switch cannot be taken
// for a choice by the user and written back.
AppListTile* settingsSwitchTile(
    const QString& key, const QString& title, const QString& subtitle, bool value, AppIconGlyph glyph)
{
    auto* tile = new AppListTile(title, AppListTileVariant::WithSwitch);
    tile->setObjectName(key);
    tile->setLeadingIcon(glyph);
    tile->setSubtitle(subtitle);
    tile->setSwitchValue(value);
    return tile;
}

// The caller creates the list and keeps its pointer to fill it and connect it; here it only
// becomes the trailing widget of the row. The common minimum width keeps a list with short labels
// from shrinking beside the other.
AppListTile* settingsChoiceTile(const QString& title, const QString& subtitle, AppIconGlyph glyph, QComboBox* choice)
{
    auto* tile = new AppListTile(title, AppListTileVariant::WithSubtitle);
    tile->setSubtitle(subtitle);
    tile->setLeadingIcon(glyph);
    choice->setMinimumWidth(140);
    tile->setTrailing(choice);
    return tile;
}

AppListTile* settingsEntry(const QString& key, const QString& title, const QString& subtitle, AppIconGlyph glyph)
{
    AppListTile* tile = settingsLinkTile(title, subtitle, glyph);
    tile->setObjectName(key);
    return tile;
}

} // namespace

// The order matters: the widgets come first, then the subscriptions, then the first rebuild, which
// uses the rail, the column and the scroll area without checking them. The dependencies are moved
// into m_deps before the body runs, so the body must read m_deps and not the parameter.
SettingsPage::SettingsPage(SettingsPageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("settingsPage"));
    setAccessibleName(QStringLiteral("Réglages"));
    auto* root = new QWidget;
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);

    auto* bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("settingsAppBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 24, 10);
    if (m_deps.onBack) {
        AppIconButton* back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour"), bar);
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QAbstractButton::clicked, this, [this] { m_deps.onBack(); });
        barRow->addWidget(back);
        PageTopBar::declare(this, bar, back);
    } else {
        barRow->addSpacing(12);
        PageTopBar::declare(this, bar);
    }
    barRow->addWidget(new TextLabel(QStringLiteral("Réglages"), TextLevel::titleLarge, TextTone::standard, bar), 1);
    rootLayout->addWidget(bar);

    auto* body = new QWidget(root);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    m_rail = new SettingsRail(settingsSections(), m_section, body);
    connect(m_rail, &SettingsRail::selected, this, &SettingsPage::selectSection);
    bodyRow->addWidget(m_rail);

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 8, 24, 32);
    m_column = new QWidget(content);
    // The same limit as SettingsFrame::maxColumnWidth, and the same margins around it, so a pushed
    // page lines up with this one. Change them together.
    m_column->setMaximumWidth(760);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(16);
    // The factors 1, 1000 and 1 give the column nearly all the width until it reaches its maximum;
    // the two stretches then split what is left. For a content 1200 wide, the margins leave 1152
    // and the column takes 760, so about 196 stays free on each side.
    centring->addStretch(1);
    centring->addWidget(m_column, 1000, Qt::AlignTop);
    centring->addStretch(1);
    m_scroll = new QScrollArea(body);
    // Tab goes from the rail to the entries, not to an invisible stop around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    bodyRow->addWidget(m_scroll, 1);
    rootLayout->addWidget(body, 1);

    // The whole layout built above becomes the bottom page of the navigator. Pushed pages
    // therefore cover the bar and the rail too, and bring their own bar.
    m_navigator = new SettingsNavigator(root, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);

    // The cards are rebuilt from the holders; queued, so that a switch is never deleted
    // while it reports its own change, and several changes make one rebuild.
    const auto queueRebuild = [this] {
        if (m_rebuildQueued)
            return;
        // rebuild clears the flag as it starts, so a change that comes later queues a new pass. If
        // a direct rebuild runs in between, the queued one still follows and merely draws the same
        // state again. With this page as the context object, Qt drops the pending call if the page
        // is destroyed first.
        m_rebuildQueued = true;
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    };
    m_subscriptions << connect(&m_deps.session, &AuthCubit::stateChanged, this, queueRebuild);
    m_subscriptions << connect(&m_deps.locale, &StateHolderBase::stateChanged, this, queueRebuild);
    m_subscriptions << connect(&m_deps.notifications, &StateHolderBase::stateChanged, this, queueRebuild);
    m_subscriptions << connect(&m_deps.theme, &StateHolderBase::stateChanged, this, queueRebuild);
    // The holders passed as pointers are optional: a null one is not subscribed to, and its row is
    // left out when the cards are built.
    if (m_deps.activeDrive)
        m_subscriptions << connect(m_deps.activeDrive, &StateHolderBase::stateChanged, this, queueRebuild);
    if (m_deps.appLock)
        m_subscriptions << connect(m_deps.appLock, &StateHolderBase::stateChanged, this, queueRebuild);
    if (m_deps.conflicts)
        m_subscriptions << connect(m_deps.conflicts, &StateHolderBase::stateChanged, this, queueRebuild);
    rebuild();
}

// The connections are cut here, while the members still exist. QObject would cut them only in its
// own destructor, after the members are gone, and a late signal would reach queueRebuild and its
// flag in a half-destroyed page.
SettingsPage::~SettingsPage()
{
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
}

// Empty in every session state other than Authenticated. The user is returned as a copy, so it
// stays usable if the session changes while the cards are being built.
std::optional<AuthUser> SettingsPage::user() const
{
    if (const auto* authenticated = std::get_if<Authenticated>(&m_deps.session.state()))
        return authenticated->user;
    return std::nullopt;
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing the wideFrom limit costs a rebuild; other resizes are left to the layouts.
    // m_wide is updated by rebuild itself, which reads width(), already the new size when the
    // resize event is delivered.
    const bool wide = event->size().width() >= wideFrom;
    if (wide != m_wide)
        rebuild();
}

void SettingsPage::selectSection(const QString& key)
{
    // Stored before the rebuild, which picks the card of the wide layout from it. The narrow
    // layout shows all sections and ignores the value, but it is kept for when the page gets wide
    // again.
    m_section = key;
    m_rail->select(key);
    rebuild();
}

// May return null: the account section has no card while nobody is signed in. rebuild skips null
// entries, so the rail can stay on that section with an empty column.
QWidget* SettingsPage::sectionBody(const QString& key)
{
    const std::optional<AuthUser> signedIn = user();
    if (key == account)
        return signedIn ? buildAccountCard(*signedIn) : nullptr;
    if (key == preferences)
        return buildPreferencesCard();
    if (key == security)
        return buildSecurityCard(signedIn);
    return buildAdvancedCard(signedIn);
}

void SettingsPage::rebuild()
{
    // Cleared before the cards are made, so that a change arriving during the build queues another
    // pass instead of being lost.
    m_rebuildQueued = false;
    m_wide = width() >= wideFrom;
    // The offset is read before the old cards go and given back at the end, so that flipping a
    // switch far down does not send the reader to the top. setValue limits it to the range the
    // scroll bar has at that moment.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    while (QLayoutItem* item = m_columnLayout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // A rebuild can be running inside a signal of a control on one of these cards, as when
            // a failed write asks for a redraw. The card must then survive until control returns
            // to the event loop, so it is hidden at once and deleted later; deleting it here would
            // destroy the sender in the middle of its own signal.
            old->hide();
            old->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it frees only the layout's entry, not
        // the widget, and it also clears away the stretch of the previous pass, which has no
        // widget.
        delete item;
    }
    m_rail->setVisible(m_wide);
    QList<QWidget*> cards;
    if (m_wide) {
        cards << sectionBody(m_section);
        // The footer follows the advanced section in the wide layout and closes the column in the
        // narrow one, so it appears once in either.
        if (m_section == advanced)
            cards << buildFooter();
    } else {
        const std::optional<AuthUser> signedIn = user();
        if (signedIn)
            cards << buildAccountCard(*signedIn);
        cards << buildPreferencesCard() << buildSecurityCard(signedIn) << buildAdvancedCard(signedIn) << buildFooter();
    }
    for (QWidget* card : std::as_const(cards)) {
        if (card)
            m_columnLayout->addWidget(card);
    }
    // Takes the spare height below the last card, so the cards keep their own height at the top.
    m_columnLayout->addStretch(1);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // The page never scrolls sideways: a rebuild (after a language switch) starts at its left edge.
    m_scroll->horizontalScrollBar()->setValue(0);
}

QWidget* SettingsPage::buildAccountCard(const AuthUser& user)
{
    auto* identity = new QWidget;
    auto* identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(16, 8, 16, 8);
    identityRow->setSpacing(16);
    // An account without a name is shown by its e-mail, for the avatar as well; the line below
    // then repeats the same text.
    const QString shownName = user.name.isEmpty() ? user.email : user.name;
    identityRow->addWidget(new AppAvatar(shownName, AppAvatarSize::Lg, identity));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new TextLabel(shownName, TextLevel::titleMedium, TextTone::standard, identity);
    name->setObjectName(QStringLiteral("accountName"));
    names->addWidget(name);
    names->addWidget(new TextLabel(user.email, TextLevel::bodyMedium, TextTone::muted, identity));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    // Two outlined buttons side by side: apart, not one frame against the other.
    buttons->setSpacing(8);
    auto* profile = new AppButton(QStringLiteral("Modifier le profil"), AppButtonVariant::Secondary, identity);
    profile->setObjectName(QStringLiteral("editProfile"));
    profile->setSize(AppButtonSize::Small);
    auto* password = new AppButton(QStringLiteral("Modifier le mot de passe"), AppButtonVariant::Secondary, identity);
    password->setObjectName(QStringLiteral("editPassword"));
    password->setSize(AppButtonSize::Small);
    buttons->addWidget(profile);
    buttons->addWidget(password);
    buttons->addStretch(1);
    names->addLayout(buttons);
    identityRow->addLayout(names, 1);
    // Both lead to the account security page, where the profile and the password are.
    const auto openSecurity = [this] {
        if (m_deps.makeSecurityPage)
            pushOwn(m_deps.makeSecurityPage([this] { m_navigator->pop(); }));
    };
    profile->setVisible(bool(m_deps.makeSecurityPage));
    password->setVisible(bool(m_deps.makeSecurityPage));
    connect(profile, &QAbstractButton::clicked, this, openSecurity);
    connect(password, &QAbstractButton::clicked, this, openSecurity);

    QList<QWidget*> rows { identity };
    if (m_deps.activeDrive) {
        // Null unless a drive is loaded, in which case the row says that none is selected. The
        // pointer looks into the holder's state, so it is used during this build only and not
        // captured by the button.
        const auto* loaded = m_deps.activeDrive->as<ActiveDriveLoaded>();
        auto* drive = new AppListTile(QStringLiteral("Drive actif"), AppListTileVariant::WithSubtitle);
        drive->setObjectName(QStringLiteral("activeDrive"));
        drive->setLeadingIcon(AppIconGlyph::Cloud);
        drive->setSubtitle(loaded ? loaded->drive.name : QStringLiteral("Aucun drive sélectionné"));
        auto* change = new AppButton(QStringLiteral("Changer"), AppButtonVariant::Text);
        change->setObjectName(QStringLiteral("changeDrive"));
        // Holds the button at its full width, so that a long drive name gives way and not the
        // label.
        change->setMinimumWidth(change->sizeHint().width());
        // Only the reset: the files then offer the drives to choose from.
        connect(change, &QAbstractButton::clicked, this, [this] {
            // No redraw is passed, so a failed reset is only logged: the button has no value of
            // its own to put back. After a successful one, the row is renewed through the holder's
            // stateChanged.
            writePreference(QStringLiteral("drive actif"), [this] { m_deps.activeDrive->reset(); }, {});
        });
        drive->setTrailing(change);
        rows << drive;
    }
    // Both are needed: one finds the token in the pasted text, the other makes the page that uses
    // it. askInvitationLink calls them without a further check and relies on this condition.
    if (m_deps.invitationToken && m_deps.makeInvitationPage) {
        AppListTile* join = settingsEntry(QStringLiteral("joinOrganizationEntry"),
            QStringLiteral("Rejoindre une organisation"), QStringLiteral("Coller le lien d'invitation reçu par e-mail"),
            AppIconGlyph::Business);
        connect(join, &AppListTile::clicked, this,
            [this] { fireAndForget(askInvitationLink(), QStringLiteral("lien d'invitation")); });
        rows << join;
    }
    AppListTile* logout = settingsEntry(QStringLiteral("logoutTile"), QStringLiteral("Se déconnecter"), {}, AppIconGlyph::Logout);
    logout->setDestructive(true);
    connect(logout, &AppListTile::clicked, this, [this] { fireAndForget(confirmLogout(), QStringLiteral("déconnexion")); });
    rows << logout;
    QWidget* card = settingsCard(QStringLiteral("Compte"), rows);
    card->setObjectName(QStringLiteral("accountCard"));
    return card;
}

// The link (or its token) is asked in a dialog that stays open until it holds one; the
// invitation page then opens over the settings, its back action returning to them.
QCoro::Task<> SettingsPage::askInvitationLink()
{
    // The page can be destroyed while the dialog waits for an answer, so it is watched through a
    // guarded pointer and tested after the wait.
    QPointer<SettingsPage> self(this);
    auto* field = new AppTextField;
    field->setObjectName(QStringLiteral("invitationLinkField"));
    field->setLabel(QStringLiteral("Lien ou code d'invitation"));
    field->setHint(QStringLiteral("https://…/invitations/…"));
    field->setMinimumWidth(360);
    field->setAutofocus(true);
    // Copied out of the dependencies, so the dialog's handlers hold their own parser and do not
    // reach back into the page.
    const auto tokenOf = m_deps.invitationToken;
    AppDialog* dialog = AppDialog::open(this, QStringLiteral("Rejoindre une organisation"), field,
        [field, tokenOf](AppDialog* d) {
            auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
            QObject::connect(cancel, &QAbstractButton::clicked, d, [d] { d->dismiss(); });
            auto* open = new AppButton(QStringLiteral("Ouvrir l'invitation"), AppButtonVariant::Primary);
            open->setObjectName(QStringLiteral("openInvitation"));
            const auto submit = [d, field, tokenOf] {
                const std::optional<QString> token = tokenOf(field->text());
                // Text without a token only sets an error on the field and returns, leaving the
                // dialog open. A token closes it and becomes the result awaited below. The button
                // and the Enter key share this path.
                if (!token) {
                    field->setErrorText(QStringLiteral("Collez le lien d'invitation reçu par e-mail, ou son code."));
                    return;
                }
                d->done(*token);
            };
            QObject::connect(open, &QAbstractButton::clicked, d, submit);
            QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, d, submit);
            // textEdited fires for the user's typing and not for text set by code, so the error
            // goes away as soon as the input is being corrected.
            QObject::connect(field->lineEdit(), &QLineEdit::textEdited, field, [field] { field->setErrorText({}); });
            return QList<QWidget*> { cancel, open };
        });
    const std::optional<QVariant> token = co_await AppDialog::resultOf(dialog);
    // The page is tested before anything else touches its members. No token means that the dialog
    // was closed without one, for example by its cancel button.
    if (!self || !token)
        co_return;
    pushOwn(m_deps.makeInvitationPage(token->toString(), [this] { m_navigator->pop(); }));
}

QWidget* SettingsPage::buildPreferencesCard()
{
    // The push switch shows and writes globalEnabled, the same value as the master switch of the
    // detailed notifications page. Changing it in either place shows in the other through the
    // shared holder.
    const NotificationsPreferencesState& notifications = m_deps.notifications.state();
    AppListTile* push = settingsSwitchTile(QStringLiteral("pushSwitch"), QStringLiteral("Notifications push"),
        QStringLiteral("Recevez des alertes sur votre appareil."), notifications.globalEnabled, AppIconGlyph::Inbox);
    AppListTile* email = settingsSwitchTile(QStringLiteral("emailSwitch"), QStringLiteral("Notifications e-mail"),
        QStringLiteral("Recevez un résumé d'activité par e-mail."), notifications.emailDigest, AppIconGlyph::Mail);
    // Rebuilds at once, without the queue, while the signal of the refused control is still
    // running. That works because rebuild defers the deletion of the old cards.
    const auto redraw = [this] { rebuild(); };
    connect(push, &AppListTile::toggled, this, [this, redraw](bool on) {
        writePreference(QStringLiteral("notifications push"), [this, on] { m_deps.notifications.setGlobal(on); }, redraw);
    });
    connect(email, &AppListTile::toggled, this, [this, redraw](bool on) {
        writePreference(
            QStringLiteral("notifications e-mail"), [this, on] { m_deps.notifications.setEmailDigest(on); }, redraw);
    });

    auto* language = new QComboBox;
    language->setObjectName(QStringLiteral("languageSelect"));
    const QStringList languages = LocaleCubit::supportedLanguages();
    for (const QString& code : languages)
        language->addItem(languageLabel(code), code);
    // A stored language missing from the list gives index -1, and the box then shows no selection.
    language->setCurrentIndex(int(languages.indexOf(m_deps.locale.state())));
    // activated reports only choices made by the user. currentIndexChanged would also fire when
    // code sets the index and could write a value back that nobody chose.
    connect(language, &QComboBox::activated, this, [this, language, redraw](int index) {
        const QString code = language->itemData(index).toString();
        writePreference(QStringLiteral("langue"), [this, code] { m_deps.locale.setLanguage(code); }, redraw);
    });
    auto* theme = new QComboBox;
    theme->setObjectName(QStringLiteral("themeSelect"));
    // The mode travels as an integer in the item's data, and both the lookup below and the handler
    // go by it. The entries can therefore be reordered or renamed freely.
    theme->addItem(QStringLiteral("Système"), int(ThemeMode::System));
    theme->addItem(QStringLiteral("Clair"), int(ThemeMode::Light));
    theme->addItem(QStringLiteral("Sombre"), int(ThemeMode::Dark));
    theme->setCurrentIndex(theme->findData(int(m_deps.theme.state().mode)));
    // Setting the theme is a coroutine, so its failure arrives later than a writePreference call
    // could catch it; applyTheme does its own catching and redraw.
    connect(theme, &QComboBox::activated, this, [this, theme](int index) {
        const auto mode = ThemeMode(theme->itemData(index).toInt());
        fireAndForget(applyTheme(mode), QStringLiteral("thème"));
    });

    QList<QWidget*> rows { push, email,
        settingsChoiceTile(QStringLiteral("Langue"), QStringLiteral("Langue de l'interface."), AppIconGlyph::Translate,
            language),
        settingsChoiceTile(QStringLiteral("Thème"), QStringLiteral("Personnaliser l'apparence."),
            AppIconGlyph::DarkMode, theme),
        new Divider };
    auto* more = new TextLabel(QStringLiteral("PLUS"), TextLevel::labelMedium, TextTone::muted);
    more->setContentsMargins(16, 8, 16, 0);
    rows << more;

    AppListTile* detailed = settingsEntry(QStringLiteral("notificationsEntry"), QStringLiteral("Notifications détaillées"),
        QStringLiteral("Partages, téléchargements, activité, quotas"), AppIconGlyph::Tune);
    // Capturing this in the way back is sound because of ownership: the pushed page becomes a
    // child of the navigator, which is itself a child of this page.
    connect(detailed, &AppListTile::clicked, this, [this] {
        pushOwn(new NotificationsSettingsPage(m_deps.notifications, [this] { m_navigator->pop(); }));
    });
    rows << detailed;
    // The entry is listed only if the application says it can open the path. The first test keeps
    // an empty canOpen from being called, which would throw.
    if (m_deps.canOpen && m_deps.canOpen(QStringLiteral("/storage"))) {
        AppListTile* storage = settingsEntry(QStringLiteral("storageEntry"), QStringLiteral("Stockage"),
            QStringLiteral("Quota, plan, abonnement"), AppIconGlyph::Storage);
        connect(storage, &AppListTile::clicked, this, [this] { openPath(QStringLiteral("/storage")); });
        rows << storage;
    }
    AppListTile* help = settingsEntry(QStringLiteral("helpEntry"), QStringLiteral("Aide et commentaires"),
        QStringLiteral("Documentation, support, contact"), AppIconGlyph::InfoOutline);
    connect(help, &AppListTile::clicked, this,
        [this] { pushOwn(new HelpPage(m_deps.texts, [this] { m_navigator->pop(); }, m_deps.openUrl)); });
    AppListTile* bug = settingsEntry(QStringLiteral("bugReportEntry"), QStringLiteral("Signaler un problème"),
        QStringLiteral("Rapport structuré, envoyé au support"), AppIconGlyph::WarningAmber);
    connect(bug, &AppListTile::clicked, this, [this] {
        pushOwn(new BugReportPage(m_deps.texts, m_deps.version, [this] { m_navigator->pop(); }, m_deps.openUrl));
    });
    AppListTile* about = settingsEntry(QStringLiteral("aboutEntry"), QStringLiteral("À propos"),
        QStringLiteral("Mentions légales, version, licences"), AppIconGlyph::Badge);
    connect(about, &AppListTile::clicked, this, [this] {
        pushOwn(new AboutPage(
            m_deps.texts, m_deps.version, m_deps.checkForUpdate, [this] { m_navigator->pop(); }, m_deps.openUrl));
    });
    rows << help << bug << about;
    QWidget* card = settingsCard(QStringLiteral("Préférences"), rows);
    card->setObjectName(QStringLiteral("preferencesCard"));
    return card;
}

// Awaits the write inside the try, so that an error raised before or after a suspension lands in
// the same handler. The mode is taken by value and lives in the coroutine's frame, independent of
// the list it came from.
QCoro::Task<> SettingsPage::applyTheme(ThemeMode mode)
{
    QPointer<SettingsPage> self(this);
    try {
        QCoro::Task<void> setting = m_deps.theme.setMode(mode);
        co_await std::move(setting);
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Echec de l'enregistrement du thème :" << error.what();
        // Puts the list back on the stored mode. The page may have gone during the wait, in which
        // case logging is all that remains to do.
        if (self)
            self->rebuild();
    }
}

// Each row depends on its own dependency, and the encryption keys on the user as well. With none
// available, the card still appears with its header alone.
QWidget* SettingsPage::buildSecurityCard(const std::optional<AuthUser>& user)
{
    QList<QWidget*> rows;
    if (m_deps.makeSecurityPage) {
        AppListTile* accountSecurity = settingsEntry(QStringLiteral("accountSecurityEntry"),
            QStringLiteral("Sécurité du compte"), QStringLiteral("Sessions actives, double authentification, mot de passe, profil"),
            AppIconGlyph::VerifiedUser);
        connect(accountSecurity, &AppListTile::clicked, this,
            [this] { pushOwn(m_deps.makeSecurityPage([this] { m_navigator->pop(); })); });
        rows << accountSecurity;
    }
    if (m_deps.appLock) {
        const AppLockState& lock = m_deps.appLock->state();
        AppListTile* biometric = settingsSwitchTile(QStringLiteral("appLockSwitch"),
            QStringLiteral("Verrouillage biométrique"), appLockSubtitle(lock.enabled, lock.backgroundTimeout),
            lock.enabled, AppIconGlyph::Lock);
        connect(biometric, &AppListTile::toggled, this,
            [this](bool on) { fireAndForget(toggleBiometric(on), QStringLiteral("verrouillage")); });
        rows << biometric;
    }
    // The order of the tests matters: user is empty when signed out and must be checked before it
    // is dereferenced. The entry is decided anew at each rebuild, so a change of session adds or
    // removes it.
    if (user && user->hasBusinessTier() && m_deps.makeE2eePage) {
        AppListTile* keys = settingsEntry(QStringLiteral("e2eeEntry"), QStringLiteral("Clés de chiffrement (E2EE)"),
            QStringLiteral("Gestion des clés bout-en-bout"), AppIconGlyph::Key);
        connect(keys, &AppListTile::clicked, this,
            [this] { pushOwn(m_deps.makeE2eePage([this] { m_navigator->pop(); })); });
        rows << keys;
    }
    QWidget* card = settingsCard(QStringLiteral("Sécurité et confidentialité"), rows);
    card->setObjectName(QStringLiteral("securityCard"));
    return card;
}

QWidget* SettingsPage::buildAdvancedCard(const std::optional<AuthUser>& user)
{
    QList<QWidget*> rows;
    if (m_deps.canOpen && m_deps.canOpen(QStringLiteral("/activity"))) {
        AppListTile* activity = settingsEntry(QStringLiteral("activityEntry"), QStringLiteral("Activité"),
            QStringLiteral("Historique des événements"), AppIconGlyph::History);
        connect(activity, &AppListTile::clicked, this, [this] { openPath(QStringLiteral("/activity")); });
        rows << activity;
    }
    if (m_deps.openPublicLink) {
        AppListTile* link = settingsEntry(QStringLiteral("publicLinkEntry"), QStringLiteral("Ouvrir un lien partagé"),
            QStringLiteral("Coller un lien public reçu par message"), AppIconGlyph::Link);
        connect(link, &AppListTile::clicked, this, [this] { m_deps.openPublicLink(this); });
        rows << link;
    }
    if (m_deps.conflicts && m_deps.makeConflictsPage) {
        // Read once for this build; a new count arrives through the holder's signal and a fresh
        // card.
        const int count = m_deps.conflicts->state();
        AppListTile* conflicts = settingsEntry(QStringLiteral("conflictsEntry"),
            QStringLiteral("Conflits de synchronisation"), conflictsSubtitle(count), AppIconGlyph::SyncProblem);
        // The error colour is reserved for one conflict or more. It is copied from the theme in
        // force now, and a theme change recolours it by rebuilding the card.
        if (count >= 1)
            conflicts->setIconColor(AppTheme::of(this).colors().error);
        connect(conflicts, &AppListTile::clicked, this,
            [this] { pushOwn(m_deps.makeConflictsPage([this] { m_navigator->pop(); })); });
        rows << conflicts;
    }
    // As for the encryption keys, the signed-in test comes before the role test, so a signed-out
    // session never reaches the dereference.
    if (user && user->isTenantAdmin() && m_deps.makeAdminPage) {
        AppListTile* admin = settingsEntry(QStringLiteral("adminEntry"), QStringLiteral("Administration tenant"),
            QStringLiteral("Quotas, DLP, antivirus, webhooks"), AppIconGlyph::Business);
        connect(admin, &AppListTile::clicked, this,
            [this] { pushOwn(m_deps.makeAdminPage([this] { m_navigator->pop(); })); });
        rows << admin;
    }
    // Both destructive rows hang on this one dependency and appear or disappear together, at the
    // end of the card.
    if (m_deps.maintenance) {
        AppListTile* purge = settingsEntry(QStringLiteral("purgeEntry"), QStringLiteral("Purger les données locales"),
            QStringLiteral("Efface cache + queue + conflits. Re-snapshot complet au prochain démarrage."),
            AppIconGlyph::Sweep);
        purge->setDestructive(true);
        connect(purge, &AppListTile::clicked, this,
            [this] { fireAndForget(confirmAndPurge(), QStringLiteral("purge des données locales")); });
        AppListTile* unlink = settingsEntry(QStringLiteral("unlinkEntry"), QStringLiteral("Dissocier ce PC"),
            QStringLiteral("Retire l'intégration système, supprime le dossier local synchronisé et déconnecte ce "
                           "compte."),
            AppIconGlyph::DeviceErase);
        unlink->setDestructive(true);
        connect(unlink, &AppListTile::clicked, this,
            [this] { fireAndForget(confirmAndUnlinkDevice(), QStringLiteral("dissociation de l'appareil")); });
        rows << purge << unlink;
    }
    QWidget* card = settingsCard(QStringLiteral("Avancé"), rows);
    card->setObjectName(QStringLiteral("advancedCard"));
    return card;
}

// Belongs to no card and is added to the column directly. The version text comes from AboutPage,
// so the footer follows the formatting used there.
QWidget* SettingsPage::buildFooter()
{
    auto* footer = new TextLabel(versionFooter(AboutPage::versionText(m_deps.version), m_deps.texts.serviceAddress),
        TextLevel::bodySmall, TextTone::muted);
    footer->setObjectName(QStringLiteral("aboutFooter"));
    footer->setAlignment(Qt::AlignHCenter);
    return footer;
}

// The plural is written to fit any number: 0 gives the sentence for no conflict, 3 gives "3
// conflit(s) à résoudre".
QString SettingsPage::conflictsSubtitle(int count)
{
    return count != 0 ? QStringLiteral("%1 conflit(s) à résoudre").arg(count) : QStringLiteral("Aucun conflit");
}

QString SettingsPage::appLockSubtitle(bool enabled, std::chrono::seconds timeout)
{
    if (!enabled)
        return QStringLiteral("Empreinte / visage requis pour rouvrir l'app");
    // duration_cast drops the incomplete minute: 300 seconds read as 5 min, and 90 seconds as 1
    // min.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(timeout).count();
    return QStringLiteral("Verrouillage après %1 min en arrière-plan").arg(minutes);
}

QString SettingsPage::versionFooter(const QString& versionText, const QString& serviceAddress)
{
    return QStringLiteral("Korvane ") + versionText + QStringLiteral("  •  ") + serviceAddress;
}

// Takes null quietly, so a page factory may decline to make a page and its entry then does
// nothing. An accepted page belongs to the navigator, which deletes it when it is popped.
void SettingsPage::pushOwn(QWidget* page)
{
    if (page)
        m_navigator->push(page);
}

// Leaves the settings for a path of the application itself, in contrast to pushOwn, which stacks a
// page inside them. Without an open callback the click has no effect.
void SettingsPage::openPath(const QString& path)
{
    if (m_deps.open)
        m_deps.open(path);
}

} // namespace korvane

#include "moc_settings_page.cpp"
