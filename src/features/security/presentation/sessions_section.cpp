/*
 * Shows the active sessions and lets the user revoke one or all the others. The cubit's state
 * drives everything: each stateChanged runs render(), which replaces the card's body with an error
 * view, a list or a progress ring, and keeps the keyboard focus in place across the rebuild.
 * Clicks never alter the list directly; they open a confirmation, then call the cubit, whose next
 * state redraws it. Outcomes are reported by snackbars.
 */
#include "features/security/presentation/sessions_section.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/divider.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/security/application/sessions_cubit.h"
#include "features/security/presentation/security_section_card.h"
#include "features/security/presentation/session_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Returned without a parent; the card's layout adopts it in setBody().
QWidget* sessionsProgress()
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->addWidget(new ProgressRing(28, holder), 0, Qt::AlignCenter);
    return holder;
}

} // namespace

// The cubit and clock are kept by reference and must outlive the section's use of them: the clock
// is read again for every row built.
SessionsSection::SessionsSection(SessionsCubit& cubit, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("sessionsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new SecuritySectionCard(AppIconGlyph::Devices, QStringLiteral("Sessions actives"),
        QStringLiteral("Appareils actuellement connectés à votre compte"), this);
    layout->addWidget(m_card);
    // Created without a parent; setTrailing() puts it in the card's header, where it survives the
    // body's rebuilds.
    m_refresh = AppButton::iconButton(AppIconGlyph::Refresh, QStringLiteral("Actualiser les sessions"));
    m_refresh->setObjectName(QStringLiteral("sessionsRefreshButton"));
    connect(m_refresh, &QAbstractButton::clicked, this,
        [this] { fireAndForget(m_cubit.load(), QStringLiteral("sessions actives")); });
    m_card->setTrailing(m_refresh);
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &SessionsSection::render);
    // Draws the state the cubit already has, for which no signal will come. It needs both m_card
    // and m_refresh, so it stays last.
    render();
}

// The warning about being signed out is stated as certain when the session is marked as current,
// and as a possibility otherwise.
QString SessionsSection::revokeMessage(const ActiveSession& session)
{
    const QString consequence = session.current
        ? QStringLiteral("Cette session est celle de cet appareil : vous serez immédiatement déconnecté et devrez "
                         "vous reconnecter.")
        : QStringLiteral("Si cette session est celle de cet appareil, vous serez immédiatement déconnecté. Le "
                         "serveur n'indique pas encore laquelle des sessions est la vôtre.");
    return QStringLiteral("L'appareil « ") + session.displayDevice()
        + QStringLiteral(" » sera déconnecté et devra se réauthentifier.\n\n") + consequence;
}

// Rebuilding the list deletes the control that has the focus (the revoke buttons, while
// they run): left to Qt, the focus would jump to the next field of the page (the
// preferred language, its text selected and scrolled to), where the next keystroke
// would replace it. The section keeps it meanwhile and gives it back once the list is
// there again: to the same control of the row now in that place (the next one after a
// revoked session, the previous one when it was the last), to the section's refresh
// button when no row is left.
void SessionsSection::render()
{
    QWidget* focused = QApplication::focusWidget();
    // The refresh button lies inside the card too, but it is not rebuilt with the list, so focus
    // on it is not a place to remember.
    const bool inList = focused && focused != m_refresh && m_card->isAncestorOf(focused);
    // This has to come before renderBody(), which detaches the focused control. If the section
    // itself has the focus, a place kept by an earlier render is still waiting and is left as it
    // is; focus anywhere else means the user has moved on, so the place is forgotten.
    if (inList)
        m_place.keep(this, m_card, rows());
    else if (focused != this)
        m_place.reset();
    renderBody();
    restorePlace();
}

QList<QWidget*> SessionsSection::rows() const
{
    QList<QWidget*> rows;
    // The rows are siblings created in list order, and findChildren() returns them in that order,
    // so an index here is a position on screen. Outside the loaded state, or with no sessions, the
    // result is empty.
    for (SessionRow* row : m_card->findChildren<SessionRow*>())
        rows.append(row);
    return rows;
}

void SessionsSection::restorePlace()
{
    // While a revocation runs the rows' buttons are disabled: the place waits for the list
    // that follows it.
    const SessionsState& state = m_cubit.state();
    const auto* loaded = std::get_if<SessionsLoaded>(&state);
    // Loading has no rows to return to yet. An error does go on to restore(), with an empty row
    // list and the refresh button as the fallback.
    if (std::holds_alternative<SessionsLoading>(state) || (loaded && loaded->revokingId))
        return;
    m_place.restore(this, m_card, rows(), m_refresh);
}

// Runs on every state change and always hands the card a new widget, so nothing in the body may
// hold state that has to last.
void SessionsSection::renderBody()
{
    const SessionsState& state = m_cubit.state();
    // Disabled during a load, so the button cannot start a second one on top of it.
    m_refresh->setEnabled(!std::holds_alternative<SessionsLoading>(state));
    if (const auto* error = std::get_if<SessionsError>(&state)) {
        auto* view = new AppErrorStateView(error->failure);
        view->setObjectName(QStringLiteral("sessionsError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit.load(), QStringLiteral("sessions actives")); });
        m_card->setBody(view);
        return;
    }
    if (std::holds_alternative<SessionsLoaded>(state)) {
        m_card->setBody(buildList());
        return;
    }
    // What remains is loading.
    m_card->setBody(sessionsProgress());
}

QWidget* SessionsSection::buildList()
{
    // std::get throws if the state is anything but SessionsLoaded, so renderBody() checks it
    // before calling. The reference points into the cubit's state and is used only while building,
    // never stored in a connection.
    const SessionsLoaded& loaded = std::get<SessionsLoaded>(m_cubit.state());
    if (loaded.sessions.isEmpty()) {
        auto* empty = new EmptyState(AppIconGlyph::Devices, QStringLiteral("Aucune session active"),
            QStringLiteral("Aucun appareil n'a de session ouverte sur ce compte."));
        empty->setObjectName(QStringLiteral("sessionsEmpty"));
        return empty;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("sessionsList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (qsizetype i = 0; i < loaded.sessions.size(); ++i) {
        const ActiveSession& session = loaded.sessions.at(i);
        SessionRow::Revocation revocation = SessionRow::Revocation::None;
        // With sessions a, b and c and b being revoked, b gets ThisSession (the spinner) while a
        // and c get Other (a disabled button). Without a revokingId every row stays at None.
        if (loaded.revokingId)
            revocation = *loaded.revokingId == session.id ? SessionRow::Revocation::ThisSession
                                                          : SessionRow::Revocation::Other;
        auto* row = new SessionRow(session, revocation, m_clock, list);
        // The session is captured by value: by the time of the click, the reference into the
        // cubit's state may no longer be valid.
        connect(row, &SessionRow::revokeRequested, this, [this, session] { askRevoke(session); });
        column->addWidget(row);
        // Dividers go between rows only: three sessions give two.
        if (i + 1 < loaded.sessions.size())
            column->addWidget(new Divider(list));
    }
    // With a single session there is no other device to sign out, so the button is left out.
    if (loaded.sessions.size() >= 2) {
        column->addWidget(new Divider(list));
        auto* others = new AppButton(QStringLiteral("Déconnecter les autres appareils"), AppButtonVariant::Text, list);
        others->setObjectName(QStringLiteral("revokeOthersButton"));
        others->setLeadingIcon(AppIconGlyph::DeviceErase);
        // Also blocked while a single session is being revoked, like the other rows' buttons.
        others->setEnabled(!loaded.revokingId);
        connect(others, &AppButton::clicked, this, &SessionsSection::askRevokeOthers);
        auto* line = new QHBoxLayout;
        line->setContentsMargins(12, 8, 12, 4);
        line->addStretch(1);
        line->addWidget(others);
        column->addLayout(line);
    }
    return list;
}

// The revocation starts only from the dialog's answer, which arrives later; until then the list
// may be refreshed behind the dialog, so what the callback needs is copied.
void SessionsSection::askRevoke(const ActiveSession& session)
{
    // The cubit may be gone when the dialog finishes; the QPointer then reads as null and the
    // answer is ignored.
    QPointer<SessionsCubit> cubit(&m_cubit);
    AppDialog* dialog = AppDialog::openDestructiveConfirm(
        this, QStringLiteral("Révoquer cette session ?"), revokeMessage(session), QStringLiteral("Révoquer"));
    const QString id = session.id;
    // With the section as context object, Qt drops this connection if the section is destroyed
    // first.
    connect(dialog, &AppDialog::finished, this, [this, cubit, id](const std::optional<QVariant>& answer) {
        // No answer at all and an explicit refusal both end here without a request.
        if (!answer || !answer->toBool() || !cubit)
            return;
        fireAndForget(cubit->revoke(id), QStringLiteral("révocation d'une session"), this,
            [this](std::optional<Failure> failure) {
                // An empty optional means success. The row's removal is not handled here: it comes
                // through stateChanged and render().
                if (failure)
                    showErrorSnackbar(this, *failure);
                else
                    AppSnackbar::success(this, QStringLiteral("Session révoquée."));
            });
    });
}

// Follows the same path as askRevoke(), but needs no session: the cubit call takes no id.
void SessionsSection::askRevokeOthers()
{
    QPointer<SessionsCubit> cubit(&m_cubit);
    AppDialog* dialog = AppDialog::openDestructiveConfirm(this, QStringLiteral("Déconnecter les autres appareils ?"),
        QStringLiteral("Toutes les sessions SAUF celle de cet appareil seront révoquées : chaque autre appareil "
                       "devra se réauthentifier.\n\nUtile si vous suspectez qu'une session vous a échappé."),
        QStringLiteral("Tout déconnecter"));
    connect(dialog, &AppDialog::finished, this, [this, cubit](const std::optional<QVariant>& answer) {
        if (!answer || !answer->toBool() || !cubit)
            return;
        fireAndForget(cubit->revokeOthers(), QStringLiteral("révocation des autres sessions"), this,
            [this](SessionsCubit::RevokeOthersResult result) {
                // A failure takes precedence over the count. Otherwise a count of 2 gives "2
                // session(s) révoquée(s).", while 0 still counts as success but gets its own
                // message, since nothing was signed out.
                if (result.failure)
                    showErrorSnackbar(this, *result.failure);
                else if (result.revoked != 0)
                    AppSnackbar::success(this, QStringLiteral("%1 session(s) révoquée(s).").arg(result.revoked));
                else
                    AppSnackbar::success(this, QStringLiteral("Aucune autre session à révoquer."));
            });
    });
}

} // namespace korvane

#include "moc_sessions_section.cpp"
