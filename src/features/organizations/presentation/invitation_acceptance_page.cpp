/*
 * Shows one organization invitation and takes the user from preview to acceptance. The constructor
 * builds a fixed frame and starts the cubit's load; a change of the cubit's state or of the
 * session then leads to render(), which drops the old panel and builds the one for the current
 * state. The panels keep no state of their own: their buttons call the cubit or the router
 * callbacks, and the next state change redraws the page. The token is remembered before the detour
 * through sign-in and forgotten when the user accepts or goes home.
 */
#include "features/organizations/presentation/invitation_acceptance_page.h"

#include "auth_session/auth_cubit.h"
#include "core/common/clock.h"
#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/french_short_date.h"
#include "design_system/controls/app_button.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "error_views/show_error_snackbar.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/organizations/application/invitation_acceptance_cubit.h"
#include "features/organizations/domain/organization_repository.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kInvitationColumnWidth = 600;

QLabel* invitationText(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // QLabel guesses the format by default and would render markup found in an organization name.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextStyleBinding::bind(label, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    return label;
}

// What a panel method needs to fill the card: `panel` is the parent for its widgets, while
// `content` and `buttons` are layouts that belong to the panel. The pointers own nothing; the Qt
// parent does.
struct InvitationPanelParts {
    QWidget* panel;
    QVBoxLayout* content;
    QHBoxLayout* buttons;
};

// A bordered card: the icon in a rounded square of its accent, the title, the content
// and a row of buttons.
InvitationPanelParts invitationFramePanel(QWidget* parent, AppIconGlyph glyph, const QColor& accent, const QString& title)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("invitationPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    const ColorScheme colors = AppTheme::of(parent).colors();
    // The id selector keeps the border on the card itself; a bare declaration would be inherited
    // by the labels and buttons inside it.
    panel->setStyleSheet(QStringLiteral("#invitationPanel { border: 1px solid %1; border-radius: 16px; }")
                             .arg(colors.outlineVariant.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("invitationIcon"));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    QColor square = accent;
    square.setAlphaF(0.14);
    // HexArgb keeps the alpha set above. The default name() gives #RRGGBB, which would paint the
    // square in the full accent and hide the icon drawn in that same colour.
    icon->setStyleSheet(QStringLiteral("#invitationIcon { background: %1; border-radius: 10px; }").arg(square.name(QColor::HexArgb)));
    // Drawn for the screen's pixel ratio so that it stays sharp. The 22-pixel glyph is centred in
    // the 40-pixel square, 9 pixels from its edges.
    icon->setPixmap(AppIcon::pixmap(glyph, 22, accent, panel->devicePixelRatioF()));
    heading->addWidget(icon);
    auto* titleLabel = new QLabel(title, panel);
    titleLabel->setObjectName(QStringLiteral("invitationTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    TextStyleBinding::bind(titleLabel, [](const AppTheme& theme) {
        return DriveTypography::sectionHeader(theme).withPixelSize(18);
    });
    // The stretch gives the title the width left beside the icon, so a long name wraps within it.
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);
    auto* content = new QVBoxLayout;
    content->setSpacing(10);
    column->addLayout(content);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    column->addLayout(buttons);
    return { panel, content, buttons };
}

AppButton* invitationButton(const QString& text, AppButtonVariant variant, AppIconGlyph glyph, QWidget* parent, const char* name)
{
    auto* button = new AppButton(text, variant, parent);
    button->setObjectName(QString::fromLatin1(name));
    if (glyph != AppIconGlyph::None)
        button->setLeadingIcon(glyph);
    return button;
}

} // namespace

// Chooses the text by the kind of failure and looks at the service's code for a refusal alone.
// Kinds without a case here keep the failure's own message, so a new kind still shows something.
QString InvitationAcceptancePage::failureMessage(const Failure& failure)
{
    switch (failure.kind()) {
    case FailureKind::Conflict:
        return QStringLiteral("Cette invitation a déjà été utilisée. Si vous êtes déjà membre, l'organisation figure dans vos "
                              "espaces.");
    case FailureKind::Gone:
        return QStringLiteral("Cette invitation a expiré ou a été révoquée. Demandez-en une nouvelle à un administrateur.");
    case FailureKind::Forbidden:
        // This code means the account is the wrong one, which the user can put right by signing in
        // differently; other refusals get the general sentence below.
        if (failure.code() == QStringLiteral("INVITATION_EMAIL_MISMATCH"))
            return QStringLiteral("Cette invitation vise une autre adresse e-mail que celle de votre session. "
                                  "Connectez-vous avec l'adresse invitée.");
        return QStringLiteral("Vous n'êtes pas autorisé à accepter cette invitation avec le compte actuellement connecté.");
    case FailureKind::NotFound:
        return QStringLiteral("Ce lien d'invitation est inconnu ou n'est plus valable. Demandez-en un nouveau à un "
                              "administrateur.");
    case FailureKind::Auth:
        return QStringLiteral("Votre session a expiré. Reconnectez-vous pour accepter cette invitation.");
    default:
        break;
    }
    return failure.message();
}

// The cubit is built from m_deps because `dependencies` has been moved from by then. This relies
// on m_deps being declared before m_cubit in the class, since members are initialized in
// declaration order.
InvitationAcceptancePage::InvitationAcceptancePage(InvitationAcceptanceDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_cubit(std::make_unique<InvitationAcceptanceCubit>(m_deps.repository, m_deps.token))
{
    setObjectName(QStringLiteral("invitationAcceptancePage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Invitation"), bool(m_deps.onBack), this);
    // Without a callback nothing is connected: calling an empty std::function throws. The lambda
    // holds its own copy of the callback.
    if (m_deps.onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [back = m_deps.onBack] { back(); });
    root->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    // Tab goes through the panel's actions, not to an invisible stop around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content follows the viewport's width, which lets the word-wrapped texts reflow when the
    // window narrows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 32, 24, 32);
    auto* columnHost = new QWidget(content);
    columnHost->setMaximumWidth(kInvitationColumnWidth);
    m_body = new QVBoxLayout(columnHost);
    m_body->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    // With a stretch of 100 against 1 on either side, the column takes nearly the whole width
    // until it reaches its maximum; the rest is then shared evenly, which centres it. For example,
    // a content 1000 pixels wide has 952 inside its margins: 600 go to the column and about 176 to
    // each side.
    centre->addWidget(columnHost, 100, Qt::AlignTop);
    centre->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &InvitationAcceptancePage::render);
    // The session counts as much as the cubit: signing in or out while the page is open must swap
    // the accept and sign-in buttons, although the invitation itself has not changed.
    connect(&m_deps.session, &StateHolderBase::stateChanged, this, &InvitationAcceptancePage::render);
    // Needs m_body, set above. Drawing and connecting come before load(), so the page has a body
    // while the request runs and a state change made at once is not missed.
    render();
    fireAndForget(m_cubit->load(), QStringLiteral("aperçu de l'invitation"));
}

InvitationAcceptancePage::~InvitationAcceptancePage()
{
    // Runs while the page's members still exist. The cubit is destroyed afterwards, and m_deps,
    // which it was built from, after it.
    m_cubit->close();
}

bool InvitationAcceptancePage::signedIn() const
{
    // Asked afresh at each call, so a panel reflects the session at the moment it is built.
    return m_deps.session.is<Authenticated>();
}

// Rebuilds the body for the current state. The order matters: where the focus is and whether the
// ring was showing must be read before the old widgets are cleared, because both answers vanish
// with them.
void InvitationAcceptancePage::render()
{
    QWidget* host = m_body->parentWidget();
    // The panel is made anew at each step: the keyboard goes to its first action when the
    // panel first shows, or when the control that had the focus goes with the old one.
    QWidget* focused = QApplication::focusWidget();
    // The ring left in the old body is the record that the previous step was loading; no field
    // keeps it.
    const bool wasLoading = bool(host->findChild<QWidget*>(QStringLiteral("invitationLoading")));
    const bool focusInPanel = focused && host->isAncestorOf(focused);
    // True when no widget of the application has the focus, or when it is elsewhere on this page,
    // such as in the top bar. Focus held outside the page gives false, so a finished load does not
    // pull the keyboard away from there. The page itself is not its own ancestor, hence the
    // separate comparison with `this` below.
    const bool focusOnPage = !focused || (isAncestorOf(focused) && !focusInPanel);
    clearCollaborationLayout(m_body);
    QWidget* panel = nullptr;
    // A state other than these three leaves `panel` null and shows the ring.
    if (m_cubit->is<InvitationReady>())
        panel = invitationPanel();
    else if (m_cubit->is<InvitationFailed>())
        panel = failedPanel();
    else if (m_cubit->is<InvitationAccepted>())
        panel = acceptedPanel();
    if (panel) {
        m_body->addWidget(panel);
        // The focus moves in three cases: it was in the panel just removed, the page was holding
        // it for want of an enabled button, or loading has just ended with the focus on the page
        // or nowhere. Otherwise it stays where the user put it: a session change while the top bar
        // has the focus, for example, redraws the panel and leaves the keyboard alone.
        if (focusInPanel || (focused && focused == this) || (wasLoading && focusOnPage)) {
            QWidget* action = nullptr;
            // The buttons come in the order they were created, so the main action, made before the
            // way home, is tried first. Disabled ones are passed over.
            for (AppButton* button : panel->findChildren<AppButton*>()) {
                if (button->isEnabled()) {
                    action = button;
                    break;
                }
            }
            // While a step runs its button is off: the page holds the keys until the next.
            (action ? action : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
        }
    } else {
        auto* ring = new ProgressRing(36, host);
        // The next render() looks the ring up by this name; the two must change together.
        ring->setObjectName(QStringLiteral("invitationLoading"));
        m_body->addWidget(ring, 0, Qt::AlignHCenter);
    }
    m_body->addStretch(1);
}

// Builds the card for a loaded preview in one of three forms: expired, valid and signed in, or
// valid and signed out. The caller must have checked that the state is InvitationReady, as the
// result of as() is dereferenced unchecked.
QWidget* InvitationAcceptancePage::invitationPanel()
{
    const InvitationReady& ready = *m_cubit->as<InvitationReady>();
    const InvitationPreview& preview = ready.preview;
    // Judged when the panel is built and again at the next render(). The comparison is strict: an
    // invitation whose expiry equals the present instant still counts as valid.
    const bool expired = preview.isExpired(m_deps.clock.nowUtc());
    const ColorScheme colors = AppTheme::of(this).colors();
    const InvitationPanelParts parts = invitationFramePanel(m_body->parentWidget(),
        expired ? AppIconGlyph::Schedule : AppIconGlyph::Mail, expired ? colors.error : colors.secondary,
        expired ? QStringLiteral("Cette invitation a expiré") : QStringLiteral("Rejoindre ") + displayNameWrapping(preview.orgName));
    // An expired invitation offers neither acceptance nor sign-in, leaving the way home as its one
    // button.
    if (expired) {
        parts.content->addWidget(invitationText(QStringLiteral("Le lien d'invitation à ") + displayNameWrapping(preview.orgName)
                + QStringLiteral(" n'est plus valable. Demandez à un administrateur de vous en envoyer un nouveau."),
            parts.panel, "invitationText"));
    } else {
        parts.content->addWidget(invitationText(QStringLiteral("Vous êtes invité à rejoindre ") + displayNameWrapping(preview.orgName)
                + QStringLiteral(" avec le rôle « ") + orgRoleLabel(preview.role) + QStringLiteral(" »."),
            parts.panel, "invitationText"));
        // An invitation without an expiry date stays valid, so there is no date to announce.
        if (preview.expiresAt)
            parts.content->addWidget(invitationText(QStringLiteral("Ce lien est valable jusqu'au ")
                    + formatShortDateFr(*preview.expiresAt) + u'.',
                parts.panel, "invitationValidity"));
        // Says beforehand which account to use, since signing in with another address ends in the
        // refusal that failureMessage() words for INVITATION_EMAIL_MISMATCH.
        if (!signedIn())
            parts.content->addWidget(invitationText(QStringLiteral("Connectez-vous avec l'adresse e-mail qui a reçu cette "
                                                                   "invitation : c'est elle qui donne accès à "
                                                                   "l'organisation."),
                parts.panel, "invitationSignInHint"));
        if (signedIn()) {
            AppButton* accept = invitationButton(QStringLiteral("Accepter l'invitation"), AppButtonVariant::Primary,
                AppIconGlyph::Check, parts.panel, "invitationAccept");
            // The button is new at each render(), so the running request has to be read from the
            // state; a flag set on the old button would be lost with it.
            accept->setLoading(ready.accepting);
            connect(accept, &AppButton::clicked, this, &InvitationAcceptancePage::accept);
            parts.buttons->addWidget(accept);
        } else {
            AppButton* signIn = invitationButton(QStringLiteral("Se connecter pour accepter"), AppButtonVariant::Primary,
                AppIconGlyph::Person, parts.panel, "invitationSignIn");
            connect(signIn, &AppButton::clicked, this, &InvitationAcceptancePage::signIn);
            parts.buttons->addWidget(signIn);
        }
    }
    // "Plus tard" and the expired panel's button both run goHome(), so putting the invitation off
    // also forgets the remembered token.
    AppButton* home = invitationButton(expired ? QStringLiteral("Retour à l'accueil") : QStringLiteral("Plus tard"),
        AppButtonVariant::Text, AppIconGlyph::None, parts.panel, "invitationHome");
    connect(home, &AppButton::clicked, this, &InvitationAcceptancePage::goHome);
    parts.buttons->addWidget(home);
    parts.buttons->addStretch(1);
    return parts.panel;
}

// Builds the card for a failed step; the state must be InvitationFailed. The preview, when the
// state carries one, lets the title name the organization, and without it a general title stands
// in.
QWidget* InvitationAcceptancePage::failedPanel()
{
    const InvitationFailed failed = *m_cubit->as<InvitationFailed>();
    const InvitationPanelParts parts = invitationFramePanel(m_body->parentWidget(), AppIconGlyph::ErrorOutline,
        AppTheme::of(this).colors().error,
        failed.preview ? QStringLiteral("Invitation à ") + displayNameWrapping(failed.preview->orgName) : QStringLiteral("Invitation indisponible"));
    parts.content->addWidget(invitationText(failureMessage(failed.failure), parts.panel, "invitationText"));
    // An Auth failure asks for a sign-in even while the session still reads as authenticated,
    // because repeating the request with a session that was just refused would not help.
    if (!signedIn() || failed.failure.kind() == FailureKind::Auth) {
        AppButton* signIn = invitationButton(
            QStringLiteral("Se connecter"), AppButtonVariant::Primary, AppIconGlyph::Person, parts.panel, "invitationSignIn");
        connect(signIn, &AppButton::clicked, this, &InvitationAcceptancePage::signIn);
        parts.buttons->addWidget(signIn);
    } else {
        AppButton* retry = invitationButton(
            QStringLiteral("Réessayer"), AppButtonVariant::Secondary, AppIconGlyph::Refresh, parts.panel, "invitationRetry");
        // Retrying loads the preview again rather than repeating the acceptance: the user sees the
        // invitation's current state before accepting. With `this` as context, the connection ends
        // with the page.
        connect(retry, &AppButton::clicked, this,
            [this] { fireAndForget(m_cubit->load(), QStringLiteral("aperçu de l'invitation")); });
        parts.buttons->addWidget(retry);
    }
    AppButton* home = invitationButton(
        QStringLiteral("Retour à l'accueil"), AppButtonVariant::Text, AppIconGlyph::None, parts.panel, "invitationHome");
    connect(home, &AppButton::clicked, this, &InvitationAcceptancePage::goHome);
    parts.buttons->addWidget(home);
    AppButton* details = invitationButton(
        QStringLiteral("Détails techniques"), AppButtonVariant::Text, AppIconGlyph::None, parts.panel, "invitationDetails");
    // The click comes long after this method has returned, so the lambda keeps its own copy
    // instead of a reference to a local.
    const Failure failure = failed.failure;
    connect(details, &AppButton::clicked, this, [this, failure] { showErrorSnackbar(this, failure); });
    parts.buttons->addWidget(details);
    parts.buttons->addStretch(1);
    return parts.panel;
}

// Builds the welcome card; the state must be InvitationAccepted. The name and role come from that
// state, the preview being gone by now.
QWidget* InvitationAcceptancePage::acceptedPanel()
{
    const InvitationAccepted accepted = *m_cubit->as<InvitationAccepted>();
    // A fixed green, where the other panels take their accent from the theme's colours.
    const InvitationPanelParts parts = invitationFramePanel(m_body->parentWidget(), AppIconGlyph::Verified,
        QColor(0x2E, 0x7D, 0x32), QStringLiteral("Bienvenue dans ") + displayNameWrapping(accepted.organizationName));
    parts.content->addWidget(invitationText(QStringLiteral("Vous êtes désormais membre de ") + displayNameWrapping(accepted.organizationName)
            + QStringLiteral(" avec le rôle « ") + orgRoleLabel(accepted.role) + QStringLiteral(" »."),
        parts.panel, "invitationText"));
    // The membership exists in both cases. The flag only chooses between sending the user to the
    // list of spaces and suggesting a new sign-in in case the organization is not there yet.
    parts.content->addWidget(invitationText(accepted.membershipConfirmed
            ? QStringLiteral("L'organisation apparaît dans vos espaces. Sélectionnez-la pour accéder à ses fichiers.")
            : QStringLiteral("L'adhésion est enregistrée. Si l'organisation n'apparaît pas encore, reconnectez-vous pour "
                             "rafraîchir votre session."),
        parts.panel, "invitationMembership"));
    AppButton* next = invitationButton(
        QStringLiteral("Continuer"), AppButtonVariant::Primary, AppIconGlyph::None, parts.panel, "invitationContinue");
    connect(next, &AppButton::clicked, this, &InvitationAcceptancePage::goHome);
    parts.buttons->addWidget(next);
    parts.buttons->addStretch(1);
    return parts.panel;
}

void InvitationAcceptancePage::signIn()
{
    // Stored before leaving, because the router reads it after the sign-in to come back to this
    // invitation. An empty token is not stored, as it would lead back to nothing.
    if (!m_deps.token.isEmpty() && m_deps.rememberToken)
        m_deps.rememberToken(m_deps.token);
    if (m_deps.go)
        m_deps.go(QStringLiteral("/login"));
}

void InvitationAcceptancePage::goHome()
{
    // Forgotten before navigating, so that a later sign-in does not bring the user back to an
    // invitation they have left.
    if (m_deps.forgetToken)
        m_deps.forgetToken();
    if (m_deps.go)
        m_deps.go(QStringLiteral("/"));
}

void InvitationAcceptancePage::accept()
{
    // The cubit received its token in the constructor, so dropping the remembered copy does not
    // affect the request started next.
    if (m_deps.forgetToken)
        m_deps.forgetToken();
    // Returns without waiting for the service; progress and outcome reach the page through
    // stateChanged and render().
    fireAndForget(m_cubit->accept(), QStringLiteral("acceptation de l'invitation"));
}

} // namespace korvane

#include "moc_invitation_acceptance_page.cpp"
