/*
 * Finds out which organization is active, then shows its members in a table that can be searched
 * and acted on. OrganizationPage shows one content at a time: a refusal when signed out, otherwise
 * a spinner until resolveScope puts up an empty state or an OrganizationView. The view loads
 * through m_members, whose stateChanged leads to render, which picks the skeleton, the error or
 * the list. The table is never patched: renderTable rebuilds it from the loaded members, m_search
 * and m_compact, saving the focus place before and restoring it after. m_role decides which
 * actions are offered.
 */
#include "features/organizations/presentation/organization_page.h"

#include "auth_session/auth_cubit.h"
#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/feedback/skeleton.h"
#include "design_system/support/press_and_hold.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "error_views/app_error_state_view.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/organizations/application/org_invitations_cubit.h"
#include "features/organizations/application/org_members_cubit.h"
#include "features/organizations/domain/org_member_permissions.h"
#include "features/organizations/domain/organization_repository.h"
#include "features/organizations/domain/short_principal_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// Widths of the first and last columns, shared by the heading and the rows. The exclusion button
// takes the second one as its size, so a row has the same width with or without it.
constexpr int kOrgAvatarColumn = 40;
constexpr int kOrgActionColumn = 36;

QLabel* orgLabel(const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style, const char* name = nullptr)
{
    // Names and e-mails come from the service: none of their direction controls reorders
    // the label (or what it is followed by).
    const QString shown = displayText(text);
    auto* label = new QLabel(shown, parent);
    // QLabel otherwise guesses the format, and a member named "<b>x</b>" would be drawn as bold
    // text instead of the characters typed.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(20);
    // Ignored keeps the length of the text out of the width calculation. The columns then follow
    // their stretch factors alone and line up from row to row, however long a name is; a narrow
    // window can shrink a label down to 20 pixels.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(shown);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    TextStyleBinding::bind(label, std::move(style));
    return label;
}

TextStyle orgMuted(const AppTheme& theme)
{
    return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant);
}

// Only an HTTPS address is ever handed to the avatar; it draws initials otherwise.
QString orgAvatarAddress(const std::optional<QString>& url)
{
    if (!url)
        return {};
    const QUrl address(*url, QUrl::StrictMode);
    // QUrl lowercases the scheme, so "HTTPS" passes too. An address with http, or with https and
    // no host, gives an empty string. What passes is returned as received, not as QUrl would
    // rewrite it.
    return address.isValid() && address.scheme() == u"https" && !address.host().isEmpty() ? *url : QString();
}

// Returns the top bar, to be placed first in the caller's column. barOut receives the same
// pointer, for a caller that adds buttons to it. An empty onBack gives a bar without back arrow;
// otherwise the connection holds its own copy of the callback and ends with the bar.
QWidget* orgPageFrame(QWidget* parent, const std::function<void()>& onBack, QWidget** barOut = nullptr)
{
    auto* bar = new CollaborationTopBar(QStringLiteral("Organisation"), bool(onBack), parent);
    if (onBack)
        QObject::connect(bar, &CollaborationTopBar::backRequested, bar, [onBack] { onBack(); });
    if (barOut)
        *barOut = bar;
    return bar;
}

// A fixed column of the table with nothing of its own, in the place of an avatar or of a
// button. A widget, not a spacing: the layout puts its gap beside a widget only, and a
// row without its exclusion button would slide against the heading and the other rows.
QWidget* orgColumnGap(int width, QWidget* parent)
{
    auto* gap = new QWidget(parent);
    gap->setFixedWidth(width);
    gap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return gap;
}

// A member row; a secondary click opens its menu at the pointer, a long press at the
// window's top-left corner.
class OrgMemberRow : public QWidget {
public:
    explicit OrgMemberRow(std::function<void(const QPoint&)> menu, QWidget* parent)
        : QWidget(parent)
        , m_menu(std::move(menu))
    {
        connect(PressAndHold::attach(this), &PressAndHold::held, this,
            [this] { openMenu(window()->mapToGlobal(QPoint(0, 0))); });
    }

protected:
    // The base handler would ignore the event and let it climb to the parent; without that call, a
    // secondary click ends at the row.
    void contextMenuEvent(QContextMenuEvent* event) override { openMenu(event->globalPos()); }

private:
    void openMenu(const QPoint& globalPosition)
    {
        if (!m_menu)
            return;
        // The menu hands the focus back to what held it as it closes: a control of this
        // row, as a click in the row leaves it, rather than a page that cannot take it
        // back (it would go on to the sidebar).
        if (!isAncestorOf(QApplication::focusWidget())) {
            for (QAbstractButton* control : findChildren<QAbstractButton*>()) {
                // The first button that passes takes the focus. A role button is disabled when the
                // role cannot be changed, so the exclusion button comes next if the row has one.
                // StrongFocus contains the ClickFocus bit and passes; TabFocus alone does not.
                if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::ClickFocus)) {
                    control->setFocus(Qt::MouseFocusReason);
                    break;
                }
            }
        }
        m_menu(globalPosition);
    }

private:
    std::function<void(const QPoint&)> m_menu;
};

} // namespace

// Initialisers run in the order the fields are declared, whatever the order written here.
// m_members must stay declared ahead of m_organizationId and m_userId: it reads the two strings
// that those fields then move from, and would otherwise get emptied ones.
OrganizationView::OrganizationView(OrganizationRepository& repository, QString organizationId, QString userId,
    std::optional<OrgRole> role, QString publicShareBase, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_members(std::make_unique<OrgMembersCubit>(repository, organizationId, userId))
    , m_repository(repository)
    , m_organizationId(std::move(organizationId))
    , m_userId(std::move(userId))
    , m_role(role)
    , m_publicShareBase(std::move(publicShareBase))
{
    setObjectName(QStringLiteral("organizationView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    QWidget* barWidget = nullptr;
    root->addWidget(orgPageFrame(this, onBack, &barWidget));
    // Valid because orgPageFrame creates nothing but a CollaborationTopBar; it has to change along
    // with that function.
    auto* bar = static_cast<CollaborationTopBar*>(barWidget);
    m_refresh = AppButton::iconButton(AppIconGlyph::Refresh, QStringLiteral("Actualiser"), bar);
    m_refresh->setObjectName(QStringLiteral("organizationRefresh"));
    connect(m_refresh, &QAbstractButton::clicked, this,
        [this] { fireAndForget(m_members->load(), QStringLiteral("membres de l'organisation")); });
    bar->addAction(m_refresh);
    m_invite = new AppButton(QStringLiteral("Inviter un membre"), AppButtonVariant::Primary, bar);
    m_invite->setObjectName(QStringLiteral("organizationInvite"));
    m_invite->setLeadingIcon(AppIconGlyph::Person);
    connect(m_invite, &AppButton::clicked, this, [this] { fireAndForget(invite(), QStringLiteral("invitation")); });
    bar->addAction(m_invite);
    m_more = AppButton::iconButton(AppIconGlyph::MoreVertical, QStringLiteral("Actions de l'organisation"), bar);
    m_more->setObjectName(QStringLiteral("organizationActions"));
    auto* moreMenu = new QMenu(m_more);
    moreMenu->setObjectName(QStringLiteral("organizationActionsMenu"));
    QAction* leaveAction = moreMenu->addAction(QStringLiteral("Quitter l'organisation"));
    leaveAction->setObjectName(QStringLiteral("organizationLeave"));
    connect(leaveAction, &QAction::triggered, this, [this] { fireAndForget(leave(), QStringLiteral("départ")); });
    openMenuOnPress(m_more, moreMenu);
    bar->addAction(m_more);

    auto* bodyHost = new QWidget(this);
    // The order of insertion counts: skeleton at 0, error at 1, list at 2. render selects the
    // first two by pointer but the list by its index, so a page added before the list would break
    // that.
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("organizationLoading"));
    auto* skeletons = new QVBoxLayout(m_loading);
    skeletons->setContentsMargins(24, 24, 24, 24);
    skeletons->setSpacing(16);
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new Skeleton(32, 32, std::nullopt, SkeletonShape::Circle, m_loading));
        auto* bars = new QVBoxLayout;
        bars->setSpacing(6);
        bars->addWidget(new Skeleton(180, 12, std::nullopt, SkeletonShape::Rectangle, m_loading));
        bars->addWidget(new Skeleton(120, 10, std::nullopt, SkeletonShape::Rectangle, m_loading));
        row->addLayout(bars);
        row->addStretch(1);
        skeletons->addLayout(row);
    }
    skeletons->addStretch(1);
    m_body->addWidget(m_loading);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("organizationError"));
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_errorHost);

    auto* scroll = m_scroll = new QScrollArea(bodyHost);
    // Tab goes through the rows' controls, not to an invisible stop around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("organizationMembers"));
    auto* listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(24, 16, 24, 24);
    listColumn->setSpacing(12);
    m_searchField = new AppTextField(AppTextFieldVariant::Search, m_list);
    m_searchField->setObjectName(QStringLiteral("organizationSearch"));
    m_searchField->setLabel(QStringLiteral("Rechercher un membre"));
    m_searchField->setHint(QStringLiteral("Nom, adresse e-mail…"));
    // Filtering works on the members already loaded and sends no request. The text is stored as
    // typed; renderRows trims it and lowers its case at each rebuild.
    connect(m_searchField, &AppTextField::textChanged, this, [this](const QString& text) {
        m_search = text;
        renderTable();
    });
    listColumn->addWidget(m_searchField);
    // A layout of its own for what gets rebuilt. Clearing it leaves the search field alone, which
    // keeps its text, cursor and focus while each keystroke replaces the table.
    m_tableHost = new QVBoxLayout;
    listColumn->addLayout(m_tableHost);
    listColumn->addStretch(1);
    scroll->setWidget(m_list);
    m_body->addWidget(scroll);
    root->addWidget(bodyHost, 1);

    // Connected before the load starts, so that no state change is missed. The direct call to
    // render draws the state the cubit already has, for which no signal will come.
    connect(m_members.get(), &StateHolderBase::stateChanged, this, &OrganizationView::render);
    render();
    fireAndForget(m_members->load(), QStringLiteral("membres de l'organisation"));
}

// The cubits are closed in the body, while the fields of the view still exist. m_invitations is
// null when nobody was invited from this view.
OrganizationView::~OrganizationView()
{
    m_members->close();
    if (m_invitations)
        m_invitations->close();
}

// Rebuilds only when the width crosses the limit. With a limit L, going from L + 50 to L + 1
// changes nothing, while going on to L - 1 drops the identifier column. Before the first load
// renderTable returns at once, but m_compact is already right for the table to come.
void OrganizationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = event->size().width() < kCompactBelow;
    if (compact == m_compact)
        return;
    m_compact = compact;
    renderTable();
}

// Outside the loaded state the pointer is null and mutating counts as false, so refreshing stays
// possible during a load or after an error. Visibility depends on m_role alone, which a reload
// does not touch.
void OrganizationView::refreshActions()
{
    const auto* loaded = m_members->as<OrgMembersLoaded>();
    const bool mutating = loaded && loaded->mutating;
    m_refresh->setEnabled(!mutating);
    m_invite->setVisible(managesOrganization(m_role));
    m_invite->setEnabled(!mutating);
    m_more->setVisible(mayLeaveOrganization(m_role));
}

void OrganizationView::render()
{
    refreshActions();
    const OrgMembersState& state = m_members->state();
    // Has to come before the stack changes page: hiding the table would take the focus away from
    // its row before it could be noted.
    if (!std::holds_alternative<OrgMembersLoaded>(state))
        keepTablePlace();
    if (std::holds_alternative<OrgMembersLoading>(state)) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (const auto* error = std::get_if<OrgMembersError>(&state)) {
        // Discards the place kept just above. The loading branch returns earlier and leaves it for
        // the table that follows.
        m_tablePlace.reset();
        // The error view is built anew for each failure, so the former one has to go first or the
        // two would stack up in the layout.
        clearCollaborationLayout(m_errorHost->layout());
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_members->load(), QStringLiteral("membres de l'organisation")); });
        m_errorHost->layout()->addWidget(view);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    // The list page. This also runs when only the mutating flag changed, so the table is rebuilt
    // then as well.
    m_body->setCurrentIndex(2);
    renderTable();
}

// Takes the first of display name, e-mail and shortened id that has content. Null and empty count
// the same: an empty display name beside an e-mail gives the e-mail. The result is never taken
// from the identifier while either of the others is usable.
QString OrganizationView::labelOf(const OrgMember& member) const
{
    if (member.displayName && !member.displayName->isEmpty())
        return displayName(*member.displayName);
    if (member.email && !member.email->isEmpty())
        return displayName(*member.email);
    return shortPrincipalId(member.userId);
}

// Does nothing while m_table is null, which is the case before the first table and after
// renderRows ended on an empty state.
void OrganizationView::keepTablePlace()
{
    // Parked on the page rather than left to fall, as the table goes, onto the next widget
    // of the window (the back arrow).
    if (m_table)
        m_tablePlace.keep(this, m_table, m_tableRows);
}

void OrganizationView::restoreTablePlace()
{
    // isVisibleTo ignores whether the page itself is on screen, so the answer also holds before it
    // is first shown. A search field hidden for a short list is no place for the focus.
    QWidget* fallback = m_searchField->isVisibleTo(this) ? m_searchField : nullptr;
    QWidget* target = m_tablePlace.restore(this, m_table, m_tableRows, fallback);
    // The target can lie outside the list, and ensureWidgetVisible only makes sense for a
    // descendant of the scrolled widget.
    if (target && m_scroll && m_scroll->widget()->isAncestorOf(target))
        m_scroll->ensureWidgetVisible(target);
}

// The order matters. The place is read from the old table and rows, then both fields are emptied
// before renderRows clears those widgets, so that no pointer to a removed one remains. m_table
// stays null unless a new table is drawn.
void OrganizationView::renderTable()
{
    const auto* loaded = m_members->as<OrgMembersLoaded>();
    if (!loaded)
        return;
    keepTablePlace();
    m_table = nullptr;
    m_tableRows.clear();
    renderRows(*loaded);
    restoreTablePlace();
}

void OrganizationView::renderRows(const OrgMembersLoaded& loaded)
{
    clearCollaborationLayout(m_tableHost);
    // Counts all the members, not the matches: the field does not vanish as typing narrows the
    // table.
    m_searchField->setVisible(loaded.members.size() >= kSearchFromMembers);
    if (loaded.members.isEmpty()) {
        m_tableHost->addWidget(new EmptyState(AppIconGlyph::Group, QStringLiteral("Aucun membre"),
            managesOrganization(m_role) ? QStringLiteral("Invitez un collaborateur pour composer votre organisation.")
                                        : QStringLiteral("Les membres de votre organisation apparaîtront ici."),
            nullptr, m_list));
        return;
    }
    const QString query = m_search.trimmed().toLower();
    QList<OrgMember> shown;
    for (const OrgMember& member : loaded.members) {
        // Joined with spaces into one text, then searched as a plain substring: " AN " becomes
        // "an" and finds "Ana" as well as "Roland". The id and the role label can match too, so a
        // row may be found by something other than its name. The space keeps the end of one field
        // from running into the next, yet a query containing a space can span two.
        const QString haystack = QStringList { member.displayName.value_or(QString()), member.email.value_or(QString()),
            member.userId, orgRoleLabel(member.role) }
                                     .join(QLatin1Char(' '))
                                     .toLower();
        if (query.isEmpty() || haystack.contains(query))
            shown.append(member);
    }
    if (shown.isEmpty()) {
        auto* none = new EmptyState(AppIconGlyph::Search, QStringLiteral("Aucun résultat"),
            QStringLiteral("Aucun membre ne correspond à cette recherche."), nullptr, m_list);
        none->setObjectName(QStringLiteral("organizationNoResult"));
        m_tableHost->addWidget(none);
        return;
    }
    auto* panel = new QWidget(m_list);
    panel->setObjectName(QStringLiteral("organizationTable"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#organizationTable { border: 1px solid %1; border-radius: 12px; }")
                             .arg(AppTheme::of(this).colors().outlineVariant.name()));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Margins, spacing and stretch factors must equal those in memberRow, or the headings drift
    // from their columns. In a wide row of 956 pixels, 32 go to margins, 48 to four gaps and 76 to
    // the fixed columns; the remaining 800 split 3:3:2 into 300, 300 and 200, as long as no cell
    // needs more. The compact form has three gaps and splits 3:2.
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(16, 10, 16, 10);
    heading->setSpacing(12);
    heading->addWidget(orgColumnGap(kOrgAvatarColumn, panel));
    heading->addWidget(orgLabel(QStringLiteral("Nom"), panel, orgMuted), 3);
    if (!m_compact)
        heading->addWidget(orgLabel(QStringLiteral("Identifiant"), panel, orgMuted), 3);
    heading->addWidget(orgLabel(QStringLiteral("Rôle"), panel, orgMuted), 2);
    heading->addWidget(orgColumnGap(kOrgActionColumn, panel));
    rows->addLayout(heading);
    for (const OrgMember& member : std::as_const(shown)) {
        QWidget* row = memberRow(member);
        row->setParent(panel);
        rows->addWidget(row);
        // Holds the member rows in drawn order, without the heading, for keeping and restoring the
        // focus place.
        m_tableRows.append(row);
    }
    m_tableHost->addWidget(panel);
    // Set only on this path; the two empty states above return with it null.
    m_table = panel;
}

QWidget* OrganizationView::memberRow(const OrgMember& member)
{
    const bool own = member.userId == m_userId;
    // Depends on the viewer's role and on whether the row is their own. showRowMenu asks the same
    // function, so the buttons of a row and its menu offer the same things.
    const MemberRowActions actions = memberRowActions(m_role, own);
    // The member is captured by value: the reference points into the cubit's loaded state, which a
    // later state can replace while the row still exists.
    auto* row = new OrgMemberRow([this, member](const QPoint& at) { showRowMenu(member, at); }, m_list);
    // The id stays out of object names and style sheets: it comes from the service.
    row->setObjectName(QStringLiteral("organizationRow"));
    row->setProperty("userId", member.userId);
    // A QWidget subclass without its own paintEvent draws the border from its style sheet only
    // with this attribute.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#organizationRow { border-top: 1px solid %1; }")
                           .arg(AppTheme::of(this).colors().outlineVariant.name()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(12);
    const QString label = labelOf(member);
    auto* avatarCell = orgColumnGap(kOrgAvatarColumn, row);
    auto* avatarLine = new QHBoxLayout(avatarCell);
    avatarLine->setContentsMargins(0, 0, 0, 0);
    auto* avatar = new AppAvatar(label, AppAvatarSize::Sm, avatarCell);
    avatar->setImageAddress(orgAvatarAddress(member.avatarUrl));
    avatarLine->addWidget(avatar, 0, Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(avatarCell);
    // Worked out apart from the label, so the two can coincide: a member with only an e-mail shows
    // it twice, and one with neither name nor e-mail shows the shortened id twice.
    const QString identity
        = member.email && !member.email->isEmpty() ? displayName(*member.email) : shortPrincipalId(member.userId);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(orgLabel(own ? label + QStringLiteral(" (vous)") : label, row,
        [](const AppTheme& theme) { return theme.text().bodyMedium; }, "organizationMemberName"));
    // In compact form the identity goes under the name, since the heading has no column for it;
    // otherwise it takes its own column with stretch 3.
    if (m_compact)
        names->addWidget(orgLabel(identity, row, orgMuted, "organizationMemberIdentity"));
    line->addLayout(names, 3);
    if (!m_compact)
        line->addWidget(orgLabel(identity, row, orgMuted, "organizationMemberIdentity"), 3);

    auto* role = new AppButton(orgRoleLabel(member.role), AppButtonVariant::Secondary, row);
    role->setObjectName(QStringLiteral("organizationRole"));
    role->setSize(AppButtonSize::Small);
    // Maximum stops the button at the width of its content; the stretch added after it in the cell
    // takes up the rest of the column.
    role->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (actions.changesRole()) {
        role->setToolTip(QStringLiteral("Changer le rôle"));
        role->setAccessibleName(orgRoleLabel(member.role) + QStringLiteral(", changer le rôle"));
        role->setTrailingIcon(AppIconGlyph::ArrowDropDown);
        auto* menu = new QMenu(role);
        menu->setObjectName(QStringLiteral("organizationRoleMenu"));
        for (const OrgRole choice : actions.assignableRoles) {
            QAction* action = menu->addAction(orgRoleLabel(choice));
            action->setCheckable(true);
            action->setChecked(choice == member.role);
            connect(action, &QAction::triggered, this,
                [this, member, choice] { fireAndForget(changeRole(member, choice), QStringLiteral("rôle")); });
        }
        openMenuOnPress(role, menu);
    } else {
        // The button stays as a plain display of the role. Being disabled, it is also passed over
        // when the row looks for a control to focus.
        role->setEnabled(false);
    }
    auto* roleCell = new QHBoxLayout;
    roleCell->addWidget(role);
    roleCell->addStretch(1);
    line->addLayout(roleCell, 2);
    if (actions.exclude) {
        auto* exclude = AppButton::iconButton(AppIconGlyph::Block, QStringLiteral("Exclure de l'organisation"), row);
        exclude->setObjectName(QStringLiteral("organizationExclude"));
        exclude->setIconColor(AppTheme::of(this).colors().error);
        exclude->setButtonSize(kOrgActionColumn);
        exclude->setFixedSize(kOrgActionColumn, kOrgActionColumn);
        connect(exclude, &QAbstractButton::clicked, this,
            [this, member] { fireAndForget(removeMember(member), QStringLiteral("exclusion")); });
        line->addWidget(exclude);
    } else {
        line->addWidget(orgColumnGap(kOrgActionColumn, row));
    }
    return row;
}

// The role changes, then the exclusion, last and marked destructive, on the card the
// other lists' menus use.
void OrganizationView::showRowMenu(const OrgMember& member, const QPoint& globalPosition)
{
    const MemberRowActions actions = memberRowActions(m_role, member.userId == m_userId);
    // The menu may outlive the page.
    const QPointer<OrganizationView> self(this);
    QList<PermissionMenuItem> entries;
    for (const OrgRole choice : actions.assignableRoles) {
        // Unlike the role button's menu, this one has no check marks, so the current role is left
        // out. With three assignable roles including the current one, and exclusion allowed, the
        // menu has two role entries and one exclusion.
        if (choice == member.role)
            continue;
        entries.append({ .icon = AppIconGlyph::Badge,
            .label = QStringLiteral("Définir comme ") + orgRoleLabel(choice).toLower(),
            .onSelected =
                [self, member, choice] {
                    if (self)
                        fireAndForget(self->changeRole(member, choice), QStringLiteral("rôle"));
                } });
    }
    if (actions.exclude) {
        entries.append({ .icon = AppIconGlyph::Block,
            .label = QStringLiteral("Exclure de l'organisation"),
            .onSelected =
                [self, member] {
                    if (self)
                        fireAndForget(self->removeMember(member), QStringLiteral("exclusion"));
                },
            .destructive = true });
    }
    // With nothing to offer, for instance without any assignable role or right to exclude, no menu
    // opens at all.
    if (!entries.isEmpty())
        fireAndForget(showStaticItemMenu(this, globalPosition, entries), QStringLiteral("menu de membre"));
}

// The session is read once, here. Without a signed-in user the page stops at the refusal and asks
// nothing of the repository; otherwise the spinner stays until resolveScope replaces it.
OrganizationPage::OrganizationPage(OrganizationPageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("organizationPage"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    const auto* authenticated = m_deps.session.as<Authenticated>();
    if (!authenticated) {
        auto* frame = new QWidget(this);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(orgPageFrame(frame, m_deps.onBack));
        auto* empty = new EmptyState(AppIconGlyph::Lock, QStringLiteral("Accès refusé"),
            QStringLiteral("Connectez-vous pour gérer votre organisation."), nullptr, frame);
        empty->setObjectName(QStringLiteral("organizationDenied"));
        column->addWidget(empty, 1);
        showState(frame);
        return;
    }
    auto* frame = new QWidget(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(orgPageFrame(frame, m_deps.onBack));
    column->addWidget(new ProgressRing(36, frame), 1, Qt::AlignCenter);
    showState(frame);
    // The subject is passed by value, so the coroutine does not depend on the authenticated
    // pointer once it is suspended.
    fireAndForget(resolveScope(authenticated->user.sub), QStringLiteral("organisation active"));
}

// The content must already be a child of the page. deleteLater leaves the former one alive until
// control is back in the event loop; its destruction then takes it out of the layout.
void OrganizationPage::showState(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_root->addWidget(content);
}

// Two lookups in sequence, the active organization and then the user's role in it. The results
// live in locals declared outside the try blocks, so they outlast them, and self is tested after
// each lookup before the page is used.
QCoro::Task<> OrganizationPage::resolveScope(QString subject)
{
    QPointer<OrganizationPage> self(this);
    std::optional<QString> organizationId;
    if (m_deps.activeOrganizationId) {
        try {
            const std::optional<QString> active = co_await m_deps.activeOrganizationId();
            organizationId = active;
        } catch (const std::exception&) {
            // A failed lookup ends like a missing one, on the empty state below, rather than
            // leaving the spinner running.
            organizationId.reset();
        }
    }
    if (!self)
        co_return;
    // An active id equal to the user's own is not an organization: subject "u1" with active "u1"
    // shows the empty state, while active "o7" goes on to the role. An empty id counts as none.
    if (!organizationId || organizationId->isEmpty() || *organizationId == subject) {
        auto* frame = new QWidget(this);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(orgPageFrame(frame, m_deps.onBack));
        auto* empty = new EmptyState(AppIconGlyph::Workspaces, QStringLiteral("Aucune organisation active"),
            QStringLiteral("Les membres et les invitations appartiennent à une organisation. Sélectionnez-en une pour les "
                           "gérer."),
            nullptr, frame);
        empty->setObjectName(QStringLiteral("organizationNone"));
        column->addWidget(empty, 1);
        showState(frame);
        co_return;
    }
    std::optional<OrgRole> role;
    try {
        const std::optional<OrgRole> mine = co_await m_deps.repository.myRole(*organizationId);
        role = mine;
    } catch (const std::exception&) {
        // Read-only view: no role, no management, no leaving.
        role.reset();
    }
    if (!self)
        co_return;
    // The role goes in as it was read just now and may be empty. The view starts its own load in
    // its constructor, so showing it in place of the spinner is all that is left to do.
    m_view = new OrganizationView(
        m_deps.repository, *organizationId, subject, role, m_deps.publicShareBase, m_deps.onBack, this);
    showState(m_view);
}

} // namespace korvane

#include "moc_organization_page.cpp"
