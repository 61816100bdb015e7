/*
 * Fills a fixed-width side panel with command rows, the signed-in user's card and an optional
 * storage gauge. The constructor builds the widgets first and then runs each refresh once, as the
 * signals report only later changes. From then on the conflict source drives the conflicts row,
 * the session the user card, and QAction::changed the rows' visibility. Signing out is a coroutine
 * that may outlast the rail, so it tests a lifetime watch before touching members after its await.
 * The actions are kept as raw pointers and must outlive the rail.
 */
#include "features/shell/presentation/context_rail.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"
#include "features/shell/application/conflict_count_source.h"
#include "features/shell/application/rail_badge.h"
#include "features/shell/presentation/shell_commands.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/shell_section_header.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

const QString kSignOutLabel = QStringLiteral("Se déconnecter");
const QString kSigningOutLabel = QStringLiteral("Déconnexion en cours…");

void setLabelLook(QLabel* label, int pixelSize, QFont::Weight weight, const QColor& colour)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

ContextRail::ContextRail(Dependencies dependencies, QList<QAction*> actions, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("contextRail"));
    setFixedWidth(kWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 0, 8, 0);
    top->addStretch(1);
    auto* collapse = new AppIconButton(AppIconGlyph::ChevronRight, 20, this);
    collapse->setObjectName(QStringLiteral("railCollapse"));
    collapse->setButtonSize(32);
    collapse->setToolTip(QStringLiteral("Masquer le panneau"));
    collapse->setAccessibleName(QStringLiteral("Masquer le panneau"));
    // The rail does not hide itself: it passes the request on and leaves the hiding to whoever
    // listens.
    connect(collapse, &QAbstractButton::clicked, this, &ContextRail::collapseRequested);
    top->addWidget(collapse);
    outer->addLayout(top);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    ShellNavRow::makeRowSurface(this, scroll);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(2);
    column->addWidget(new ShellSectionHeader(QStringLiteral("Actions rapides"), false, list));
    // The list is walked once per section, so rows keep the given order within it; an action of
    // neither rail section gets no row.
    for (QAction* action : std::as_const(actions)) {
        if (ShellCommands::sectionOf(action) == ShellSection::RailQuickActions)
            addEntry(column, action);
    }
    column->addSpacing(16);
    // Kept as a member, unlike the header above, because refreshVisibility() shows and hides it.
    m_toolsHeader = new ShellSectionHeader(QStringLiteral("Sécurité & outils"), false, list);
    column->addWidget(m_toolsHeader);
    for (QAction* action : std::as_const(actions)) {
        if (ShellCommands::sectionOf(action) == ShellSection::RailTools)
            addEntry(column, action);
    }
    column->addSpacing(16);
    column->addWidget(buildUserCard());
    if (m_deps.makeStorageGauge) {
        // The factory may be absent or return nullptr; spacing and inset are added only along with
        // a gauge, so no gap is left without one.
        if (QWidget* gauge = m_deps.makeStorageGauge(list)) {
            column->addSpacing(12);
            auto* inset = new QHBoxLayout;
            inset->setContentsMargins(28, 0, 28, 0);
            inset->addWidget(gauge);
            column->addLayout(inset);
        }
    }
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);

    if (m_deps.conflicts)
        connect(m_deps.conflicts, &ConflictCountSource::conflictCountChanged, this, &ContextRail::refreshConflicts);
    if (m_deps.session)
        connect(m_deps.session, &StateHolderBase::stateChanged, this, &ContextRail::refreshUserCard);
    // These have to come after buildUserCard(): refreshUserCard() and restyle() use the card and
    // the labels it creates.
    refreshConflicts();
    refreshUserCard();
    refreshVisibility();
    restyle();
}

void ContextRail::addEntry(QVBoxLayout* column, QAction* action)
{
    const QString id = ShellCommands::idOf(action);
    ShellNavRow* row = ShellNavRow::forAction(action, this);
    row->setObjectName(QStringLiteral("rail.") + id);
    row->setMaxLines(2);
    connect(action, &QAction::changed, this, &ContextRail::refreshVisibility);
    column->addWidget(row);
    // The row is filed under its command id for entry() and under its action for
    // refreshVisibility(). A second action with the same id would replace the first in m_entries.
    m_entries.insert(id, row);
    m_rows.insert(action, row);
}

ShellNavRow* ContextRail::entry(const QString& commandId) const
{
    // An unknown id gives nullptr, so callers test the result as refreshConflicts() does.
    return m_entries.value(commandId);
}

// The tools' header goes with the last of its entries.
void ContextRail::refreshVisibility()
{
    bool anyTool = false;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const bool visible = it.key()->isVisible();
        if (it.value()->isVisibleTo(this) != visible)
            it.value()->setVisible(visible);
        anyTool = anyTool || (visible && ShellCommands::sectionOf(it.key()) == ShellSection::RailTools);
    }
    m_toolsHeader->setVisible(anyTool);
}

QWidget* ContextRail::buildUserCard()
{
    auto* card = new AppCard(AppCardVariant::Filled, this);
    card->setObjectName(QStringLiteral("railUserCard"));
    card->setPadding(QMargins(12, 12, 12, 12));
    auto* body = new QWidget(card);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* who = new QHBoxLayout;
    who->setSpacing(10);
    m_avatar = new AppAvatar(QString(), AppAvatarSize::Md, body);
    who->addWidget(m_avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_name = new TextLabel(body);
    m_name->setObjectName(QStringLiteral("railUserName"));
    m_role = new TextLabel(body);
    m_role->setObjectName(QStringLiteral("railUserRole"));
    texts->addWidget(m_name);
    texts->addWidget(m_role);
    who->addLayout(texts, 1);
    column->addLayout(who);
    m_signOutLink = new ShellNavRow(AppIconGlyph::Logout, kSignOutLabel, body);
    m_signOutLink->setObjectName(QStringLiteral("railSignOut"));
    m_signOutLink->setAlert(true);
    connect(m_signOutLink, &QAbstractButton::clicked, this, [this] {
        // The flag is set before signOut() first suspends, so a second click during a sign-out
        // does not start another.
        if (!m_signingOut)
            fireAndForget(signOut(), QStringLiteral("deconnexion"));
    });
    column->addWidget(m_signOutLink);
    card->setChild(body);
    m_card = card;
    return card;
}

void ContextRail::refreshConflicts()
{
    ShellNavRow* row = entry(ShellCommandId::conflicts);
    if (!row)
        return;
    // Without a source the count is 0, which turns the alert off and passes no badge text; 3 gives
    // an alert with "3", and 150 one with "99+".
    const int count = m_deps.conflicts ? m_deps.conflicts->conflictCount() : 0;
    row->setAlert(count > 0);
    row->setBadge(railBadgeText(count));
}

void ContextRail::refreshUserCard()
{
    const auto* signedIn = m_deps.session ? m_deps.session->as<Authenticated>() : nullptr;
    // Signed out, the card is hidden and its labels keep their last text, which the next sign-in
    // overwrites.
    m_card->setVisible(signedIn != nullptr);
    if (!signedIn)
        return;
    const AuthUser& user = signedIn->user;
    // A user with no name goes by the email, for the avatar as well.
    const QString shown = user.name.isEmpty() ? user.email : user.name;
    m_avatar->setName(shown);
    m_name->setText(shown);
    m_role->setText(roleText(user.isTenantAdmin()));
}

QString ContextRail::roleText(bool tenantAdmin)
{
    return tenantAdmin ? QStringLiteral("Administrateur") : QStringLiteral("Membre");
}

void ContextRail::restyle()
{
    // Palettes are set on the labels only, so changeEvent() is not set off again. The background
    // colour is read from the theme in paintEvent(), hence the update() at the end.
    const ColorScheme& scheme = AppTheme::of(this).colors();
    setLabelLook(m_name, 14, QFont::DemiBold, scheme.onSurface);
    setLabelLook(m_role, 12, QFont::Normal, DriveTextLevels::muted(scheme));
    update();
}

void ContextRail::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ContextRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DriveSurfaces::raised(AppTheme::of(this).colors()));
}

// Flag, text, glyph and enabled state change together here, so the row cannot show one state while
// the click handler obeys another.
void ContextRail::setSigningOut(bool busy)
{
    m_signingOut = busy;
    m_signOutLink->setText(busy ? kSigningOutLabel : kSignOutLabel);
    m_signOutLink->setGlyph(busy ? AppIconGlyph::HourglassTop : AppIconGlyph::Logout);
    m_signOutLink->setEnabled(!busy);
}

QCoro::Task<> ContextRail::signOut()
{
    if (!m_deps.signOut)
        co_return;
    // Taken before the first suspension, while the rail still exists: it may be gone when the
    // await returns.
    const LifetimeGuard::Watch alive = m_guard.watch();
    setSigningOut(true);
    // A copy held in the coroutine frame: if the rail is destroyed during the await, m_deps goes
    // with it, and a lambda coroutine would lose its captures while still running.
    std::function<QCoro::Task<>()> run = m_deps.signOut;
    try {
        co_await run();
    } catch (...) {
        // The row is made usable again for another try, and the exception then goes on to whoever
        // holds the task. Without the test this would write to a destroyed rail.
        if (alive)
            setSigningOut(false);
        throw;
    }
    if (alive)
        setSigningOut(false);
}

} // namespace korvane

#include "moc_context_rail.cpp"
