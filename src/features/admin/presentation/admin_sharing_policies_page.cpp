/*
 * Lets an administrator view and change the sharing rules of the organization. The cubit holds the
 * state, and every stateChanged signal leads to render(), which shows a progress ring, an error
 * with a retry, or the form. The switches send their edits to the cubit at once, while the number
 * of days stays in its text field until save() reads and checks it. The form is built once per
 * load and then only refreshed by showForm(). A change of language found in event() rebuilds the
 * top bar and the form.
 */
#include "features/admin/presentation/admin_sharing_policies_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/note_card.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/admin/application/sharing_policies_cubit.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "l10n/app_l10n.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

// The cubit comes from a factory inside m_deps, so m_deps has to be declared before m_cubit in the
// class: members are initialised in declaration order, not in the order written here.
AdminSharingPoliciesPage::AdminSharingPoliciesPage(AdminSharingPoliciesDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_cubit(m_deps.makeCubit())
    , m_french(AppL10n::of(this).isFrench())
{
    setObjectName(QStringLiteral("adminSharingPoliciesPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* layout = m_layout;
    buildTopBar();

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressRing(32, m_loading), 0, Qt::AlignCenter);
    m_errorHost = new QWidget(bodyHost);
    // The layout installs itself on the host, and render() reaches it later through
    // m_errorHost->layout().
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    layout->addWidget(bodyHost, 1);

    // Connected before load() starts so that no change of state is missed. The direct render()
    // call shows the state the cubit already has, for which no signal will come.
    connect(m_cubit.get(), &SharingPoliciesCubit::stateChanged, this, &AdminSharingPoliciesPage::render);
    render();
    fireAndForget(m_cubit->load(), QStringLiteral("sharing policies"));
}

// Used both for the first bar and for its replacement when the language changes. Inserting at
// index 0 puts the bar above the body in either case.
void AdminSharingPoliciesPage::buildTopBar()
{
    auto* bar = new CollaborationTopBar(
        m_french ? QStringLiteral("Politiques de partage") : QStringLiteral("Sharing policies"), bool(m_deps.onBack), this);
    bar->setObjectName(QStringLiteral("sharingPoliciesTopBar"));
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [this] { m_deps.onBack(); });
    // Null on the first call from the constructor; on later calls the old bar is deleted, which
    // also takes it out of the layout.
    if (m_topBar)
        delete m_topBar;
    m_topBar = bar;
    m_layout->insertWidget(0, bar);
}

// The console makes the page before placing it, so the language is known only once the
// page has its parent.
bool AdminSharingPoliciesPage::event(QEvent* event)
{
    // The base class handles the event first, so the lookup of the language below runs on a widget
    // that has finished its own part of the change.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && m_layout && AppL10n::of(this).isFrench() != m_french) {
        // Only French or not French is tracked, so a difference can only mean the opposite value.
        m_french = !m_french;
        buildTopBar();
        if (m_form) {
            m_body->removeWidget(m_form);
            delete m_form;
            // Must be null before render(), which builds a form only when there is none. The new
            // form starts from the policies in the cubit, with its labels in the new language.
            m_form = nullptr;
            render();
        }
    }
    return handled;
}

AdminSharingPoliciesPage::~AdminSharingPoliciesPage()
{
    // Closes the cubit while the page and its widgets still exist, before the members are
    // destroyed.
    m_cubit->close();
}

// Maps the cubit's state to one page of the stack. Loaded shows the form, an error shows the error
// view, and any other state falls through to the progress ring.
void AdminSharingPoliciesPage::render()
{
    const SharingPoliciesState& state = m_cubit->state();
    if (std::holds_alternative<SharingPoliciesLoaded>(state)) {
        // An existing form is reused while the state stays loaded, so text typed in the days field
        // survives. If 30 was loaded and 45 typed, a refresh after a switch is toggled leaves 45
        // in place.
        if (!m_form)
            buildForm();
        showForm();
        m_body->setCurrentWidget(m_form);
        return;
    }
    // A load replaces the form, so the next one fills the days field afresh.
    if (m_form) {
        m_body->removeWidget(m_form);
        // Deleted later rather than at once, because the state can change while a signal from a
        // control inside the form is still being handled.
        m_form->deleteLater();
        m_form = nullptr;
    }
    if (const auto* error = std::get_if<SharingPoliciesError>(&state)) {
        // Empties the host so that a second failure replaces the first view instead of appearing
        // below it. takeAt() only detaches the item, so the widget and the item each need their
        // own delete.
        while (QLayoutItem* item = m_errorHost->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit->load(), QStringLiteral("sharing policies")); });
        m_errorHost->layout()->addWidget(view);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    m_body->setCurrentWidget(m_loading);
}

// Builds the controls and their connections, and leaves the switch values, the note's visibility
// and the save button's state to showForm(). Call it only in the loaded state, since the result of
// as() is used without a null check.
void AdminSharingPoliciesPage::buildForm()
{
    const SharingPolicies& loaded = m_cubit->as<SharingPoliciesLoaded>()->policies;
    const bool fr = m_french;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sharingPoliciesForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 32);
    column->setSpacing(12);

    column->addWidget(noteCard(AppIconGlyph::History,
        fr ? QStringLiteral("Les liens déjà créés ne sont pas modifiés rétroactivement : ces règles ne s'appliquent qu'aux "
                            "nouveaux liens et partages.")
           : QStringLiteral("Already created links are not modified retroactively: these rules only apply to new links and "
                            "shares."),
        content));
    auto* inherited = noteCard(AppIconGlyph::Refresh,
        fr ? QStringLiteral("Valeurs héritées des défauts du déploiement — rien n'a encore été enregistré pour cette "
                            "organisation.")
           : QStringLiteral("Values inherited from deployment defaults — nothing has been saved for this organization yet."),
        content);
    // showForm() finds the note again by this name, so the two strings must stay the same.
    inherited->setObjectName(QStringLiteral("sharingPoliciesInheritedNote"));
    column->addWidget(inherited);

    // Each call appends its row to the column at once, so the order of the calls is the order on
    // screen; the days field sits between the expiry and resharing switches for that reason.
    auto switchRow = [content, column](const QString& name, const QString& title, const QString& subtitle) {
        auto* tile = new AppListTile(title, AppListTileVariant::WithSwitch, content);
        tile->setObjectName(name);
        tile->setSubtitle(subtitle);
        column->addWidget(tile);
        return tile;
    };
    m_password = switchRow(QStringLiteral("sharingPoliciesPassword"),
        fr ? QStringLiteral("Mot de passe obligatoire sur les liens publics") : QStringLiteral("Password required on public links"),
        fr ? QStringLiteral("Tout nouveau lien public devra être protégé par un mot de passe.")
           : QStringLiteral("Every new public link will have to be protected by a password."));
    m_expiry = switchRow(QStringLiteral("sharingPoliciesExpiry"),
        fr ? QStringLiteral("Expiration obligatoire des liens publics") : QStringLiteral("Public link expiry required"),
        fr ? QStringLiteral("Tout nouveau lien public recevra une date d'expiration.")
           : QStringLiteral("Every new public link will receive an expiry date."));

    m_days = new AppTextField(AppTextFieldVariant::Text, content);
    m_days->setObjectName(QStringLiteral("sharingPoliciesDays"));
    m_days->setLabel(fr ? QStringLiteral("Délai d'expiration par défaut (jours)") : QStringLiteral("Default expiry (days)"));
    m_days->setHelpText(fr ? QStringLiteral("Proposé à la création d'un lien public (0 à 3650 jours).")
                           : QStringLiteral("Suggested when creating a public link (0 to 3650 days)."));
    // Lets through digits with spaces around them, and also an empty field, so that the text can
    // be cleared while typing. A minus sign or a letter cannot be typed, but 4000 can: the range
    // is left to the parsing in save().
    m_days->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*[0-9]*\\s*")), m_days));
    // The only place where the loaded number reaches the field. showForm() does not touch it, so a
    // refresh cannot overwrite what is being typed.
    m_days->setText(QString::number(loaded.publicLinkDefaultExpiryDays));
    column->addWidget(m_days);

    m_resharing = switchRow(QStringLiteral("sharingPoliciesResharing"),
        fr ? QStringLiteral("Autoriser le repartage") : QStringLiteral("Allow resharing"),
        fr ? QStringLiteral("Les destinataires d'un partage peuvent repartager l'élément à leur tour.")
           : QStringLiteral("Share recipients can reshare the item in turn."));

    m_save = new AppButton(fr ? QStringLiteral("Enregistrer") : QStringLiteral("Save"), AppButtonVariant::Primary, content);
    m_save->setObjectName(QStringLiteral("sharingPoliciesSave"));
    m_save->setLeadingIcon(AppIconGlyph::Check);
    column->addWidget(m_save, 0, Qt::AlignLeft);
    column->addStretch(1);
    scroll->setWidget(content);

    // Each switch starts from the policies held at the moment of the toggle, not from those the
    // form was built with. Turning on the password and then the expiry therefore keeps both; a
    // captured copy would drop the first edit. Outside the loaded state a toggle is ignored.
    connect(m_password, &AppListTile::toggled, this, [this](bool on) {
        if (const auto* loaded = m_cubit->as<SharingPoliciesLoaded>())
            m_cubit->edit(loaded->policies.withEnforcePassword(on));
    });
    connect(m_expiry, &AppListTile::toggled, this, [this](bool on) {
        if (const auto* loaded = m_cubit->as<SharingPoliciesLoaded>())
            m_cubit->edit(loaded->policies.withEnforceExpiry(on));
    });
    connect(m_resharing, &AppListTile::toggled, this, [this](bool on) {
        if (const auto* loaded = m_cubit->as<SharingPoliciesLoaded>())
            m_cubit->edit(loaded->policies.withResharingAllowed(on));
    });
    connect(m_save, &AppButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("sharing policies save")); });
    // Submitting the field bypasses the button, so the button's enabled state is checked by hand.
    // showForm() disables it during a save, which keeps a second save from starting here.
    connect(m_days, &AppTextField::submitted, this, [this] {
        if (m_save->isEnabled())
            fireAndForget(save(), QStringLiteral("sharing policies save"));
    });

    m_form = scroll;
    // Adding the form also reparents it to the body, and render() makes it the current page
    // afterwards.
    m_body->addWidget(m_form);
}

// Copies the loaded state into the existing controls. It needs both the loaded state and a built
// form, which render() ensures before calling it.
void AdminSharingPoliciesPage::showForm()
{
    const SharingPoliciesLoaded& loaded = *m_cubit->as<SharingPoliciesLoaded>();
    if (auto* inherited = m_form->findChild<QWidget*>(QStringLiteral("sharingPoliciesInheritedNote")))
        inherited->setVisible(!loaded.policies.tenantConfigured);
    m_password->setSwitchValue(loaded.policies.publicLinkEnforcePassword);
    m_expiry->setSwitchValue(loaded.policies.publicLinkEnforceExpiry);
    m_resharing->setSwitchValue(loaded.policies.resharingAllowed);
    m_save->setLoading(loaded.saving);
    m_save->setEnabled(!loaded.saving);
}

// Checks the number of days, saves through the cubit and reports the outcome. The switches need no
// reading here, as their edits are already in the cubit.
QCoro::Task<> AdminSharingPoliciesPage::save()
{
    const std::optional<int> days = SharingPolicies::parseDefaultExpiryDays(m_days->text());
    // Set on each attempt, so a valid number also clears the message left by an earlier one.
    // Without a valid number the method ends before anything reaches the cubit.
    m_days->setErrorText(days ? QString()
                              : (m_french ? QStringLiteral("Saisissez un nombre entier entre 0 et 3650.")
                                          : QStringLiteral("Enter a whole number between 0 and 3650.")));
    if (!days)
        co_return;
    // The page can be closed while the save is awaited. The guarded pointer turns null in that
    // case, and the coroutine ends without touching a member or showing a message on a deleted
    // widget.
    QPointer<AdminSharingPoliciesPage> self(this);
    const std::optional<Failure> failure = co_await m_cubit->save(*days);
    if (!self)
        co_return;
    // An empty result means the save succeeded; a failure is shown in a snackbar and the form
    // stays as it is, ready for another try.
    if (failure) {
        showErrorSnackbar(this, *failure);
        co_return;
    }
    AppSnackbar::info(this, m_french ? QStringLiteral("Politiques de partage enregistrées.") : QStringLiteral("Sharing policies saved."));
}

} // namespace korvane

#include "moc_admin_sharing_policies_page.cpp"
