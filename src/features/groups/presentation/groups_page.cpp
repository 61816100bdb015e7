/*
 * Decides what a user may see of an organization's groups, then shows them as cards or as one open
 * group. The page checks the session, shows a ring while it resolves the active organization and
 * the user's role, and then puts either an explanation or the list view in place. The list view is
 * driven by its cubit: each state change calls render(), which picks the screen from that state
 * and the remembered group id. Creating, editing and deleting are coroutines that ask in a dialog,
 * call the cubit and report in a snackbar. Since cards are rebuilt on render, keyboard focus is
 * carried over by group id.
 */
#include "features/groups/presentation/groups_page.h"

#include "auth_session/auth_cubit.h"
#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/groups/application/group_list_cubit.h"
#include "features/groups/domain/group_repository.h"
#include "features/groups/presentation/group_detail_page.h"
#include "features/groups/presentation/group_form_dialog.h"
#include "features/groups/presentation/groups_widgets.h"
#include "features/sharing/application/recipient_search_cubit.h"
#include "l10n/app_l10n.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <utility>

namespace korvane {

namespace {

QString groupsPageTitle(const QWidget* context)
{
    return AppL10n::of(context).isFrench() ? QStringLiteral("Groupes") : QStringLiteral("Groups");
}

// The back button exists only when a callback was given, so a page with nowhere to return to shows
// none.
CollaborationTopBar* groupsTopBar(QWidget* parent, const std::function<void()>& onBack)
{
    auto* bar = new CollaborationTopBar(groupsPageTitle(parent), bool(onBack), parent);
    bar->setObjectName(QStringLiteral("groupsTopBar"));
    if (onBack)
        QObject::connect(bar, &CollaborationTopBar::backRequested, bar, [onBack] { onBack(); });
    return bar;
}

} // namespace

// Two stacks are nested here: the outer one switches between the list screen and an open group,
// the inner one between the list's own states. The first render() comes before load() so that the
// initial state already has a screen, and the connection comes before both so that no change made
// by the load is missed.
GroupsListView::GroupsListView(
    const GroupsPageDependencies& dependencies, QString organizationId, bool canManage, QWidget* parent)
    : QWidget(parent)
    , m_deps(dependencies)
    , m_groups(std::make_unique<GroupListCubit>(dependencies.repository, std::move(organizationId)))
    , m_canManage(canManage)
{
    setObjectName(QStringLiteral("groupsListView"));
    m_screens = new QStackedLayout(this);
    m_listScreen = new QWidget(this);
    auto* root = new QVBoxLayout(m_listScreen);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    CollaborationTopBar* bar = groupsTopBar(m_listScreen, m_deps.onBack);
    if (m_canManage) {
        AppIconButton* add = AppButton::iconButton(AppIconGlyph::Add, QStringLiteral("Nouveau groupe"), bar);
        add->setObjectName(QStringLiteral("groupsAdd"));
        add->setIconColor(AppTheme::of(this).colors().primary);
        connect(add, &QAbstractButton::clicked, this, [this] { fireAndForget(create(), QStringLiteral("création de groupe")); });
        bar->addAction(add);
        m_addBusy = new ProgressRing(18, bar);
        m_addBusy->setObjectName(QStringLiteral("groupsAddBusy"));
        m_addBusy->hide();
        bar->addAction(m_addBusy);
        m_add = add;
    }
    root->addWidget(bar);

    auto* bodyHost = new QWidget(m_listScreen);
    // The order in which pages enter this stack matters: loading is 0, error 1, empty 2 and the
    // cards 3, and renderList() selects the cards by that number.
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("groupsLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 1, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("groupsError"));
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_errorHost);
    m_emptyHost = new QWidget(bodyHost);
    m_emptyHost->setObjectName(QStringLiteral("groupsEmpty"));
    new QVBoxLayout(m_emptyHost);
    m_body->addWidget(m_emptyHost);
    auto* scroll = new QScrollArea(bodyHost);
    scroll->setObjectName(QStringLiteral("groupsScroll"));
    // Tab and a press beside the cards never stop on the scroll area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget(scroll);
    m_cards->setObjectName(QStringLiteral("groupsCards"));
    m_cardColumn = new QVBoxLayout(m_cards);
    m_cardColumn->setContentsMargins(24, 16, 24, 24);
    m_cardColumn->setSpacing(10);
    scroll->setWidget(m_cards);
    m_body->addWidget(scroll);
    root->addWidget(bodyHost, 1);
    m_screens->addWidget(m_listScreen);

    connect(m_groups.get(), &StateHolderBase::stateChanged, this, &GroupsListView::render);
    render();
    fireAndForget(m_groups->load(), QStringLiteral("groupes"));
}

// The cubit is closed while the view is still whole, before the members are destroyed.
GroupsListView::~GroupsListView()
{
    m_groups->close();
}

// Brings the widgets in line with the cubit's state and m_openGroupId, and can be called at any
// time after construction. An open group found in the loaded list wins over everything else;
// otherwise the list screen shows the error, the ring or the groups. Focus is saved first, because
// the steps below may hide or delete the card that holds it.
void GroupsListView::render()
{
    keepCardFocus();
    const GroupListState& state = m_groups->state();
    const auto* loaded = std::get_if<GroupListLoaded>(&state);
    // Both widgets exist only for managers, so m_add being set also vouches for m_addBusy.
    if (m_add) {
        // While a change runs the button is a ring and cannot be pressed.
        const bool mutating = loaded && loaded->mutating;
        m_add->setEnabled(!mutating);
        m_add->setVisible(!mutating);
        m_addBusy->setVisible(mutating);
    }
    // The remembered group shows in place of the list while the list holds it.
    const OrgGroup* open = nullptr;
    if (loaded && m_openGroupId) {
        for (const OrgGroup& group : loaded->groups) {
            if (group.id == *m_openGroupId)
                open = &group;
        }
    }
    if (open) {
        // The page is kept as long as the id matches, so a state change does not throw away what
        // the user is doing in it. A different id replaces it. The old page goes through
        // deleteLater() because one of its own callbacks may still be running.
        if (!m_detail || m_detail->groupId() != open->id) {
            if (m_detail)
                m_detail->deleteLater();
            // The page gets its own copy of the group: `open` points into the cubit's state and is
            // good only until that state changes.
            GroupDetailPageInputs inputs {
                .repository = m_deps.repository,
                .organizationId = m_groups->organizationId(),
                .group = *open,
                .canManage = m_canManage,
                .makeRecipientSearch = m_deps.makeRecipientSearch,
                .onBack = [this] { backToList(); },
                .onUpdated = [this](const OrgGroup& group) { m_groups->applyUpdated(group); },
                .onDeleted = [this] { backToList(); },
            };
            m_detail = new GroupDetailPage(std::move(inputs), this);
            m_screens->addWidget(m_detail);
        }
        m_screens->setCurrentWidget(m_detail);
        return;
    }
    // The page is dropped only once the group has been closed. If the list reloads while group A
    // is open, A is briefly not found and the list screen shows, but the hidden page survives and
    // returns when the loaded list holds A again.
    if (m_detail && !m_openGroupId) {
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    m_screens->setCurrentWidget(m_listScreen);
    if (const auto* error = std::get_if<GroupListError>(&state)) {
        // The view is rebuilt for each failure, so the previous one is cleared first or they would
        // pile up in the layout.
        clearCollaborationLayout(m_errorHost->layout());
        auto* view = new AppErrorStateView(error->failure, m_errorHost);
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_groups->load(), QStringLiteral("groupes")); });
        m_errorHost->layout()->addWidget(view);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    if (!loaded) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    renderList();
}

// Expects the loaded state, which render() has checked; the pointer is not tested again here. The
// cards are rebuilt from scratch, in the order of the list.
void GroupsListView::renderList()
{
    const auto* loaded = m_groups->as<GroupListLoaded>();
    if (loaded->groups.isEmpty()) {
        clearCollaborationLayout(m_emptyHost->layout());
        AppButton* action = nullptr;
        if (m_canManage) {
            action = new AppButton(QStringLiteral("Nouveau groupe"), AppButtonVariant::Primary);
            action->setObjectName(QStringLiteral("groupsEmptyAdd"));
            action->setLeadingIcon(AppIconGlyph::Add);
            connect(action, &AppButton::clicked, this,
                [this] { fireAndForget(create(), QStringLiteral("création de groupe")); });
        }
        auto* empty = new EmptyState(AppIconGlyph::Group, QStringLiteral("Aucun groupe"),
            m_canManage ? QStringLiteral("Créez un premier groupe pour organiser vos membres.")
                        : QStringLiteral("Les groupes de votre organisation apparaîtront ici."),
            action, m_emptyHost);
        m_emptyHost->layout()->addWidget(empty);
        m_body->setCurrentWidget(m_emptyHost);
        return;
    }
    keepCardFocus();
    clearCollaborationLayout(m_cardColumn);
    for (const OrgGroup& group : loaded->groups) {
        QWidget* card = groupCard(group);
        m_cardColumn->addWidget(card);
        // Shown now rather than once the layout gets to it, so it can take the focus.
        card->show();
    }
    m_cardColumn->addStretch(1);
    m_body->setCurrentIndex(3);
    // The remembered id is used up even when it is not applied, so it cannot pull the focus back
    // at a later render. It is applied only if the list itself still holds the focus: a user who
    // has moved on meanwhile stays where they are.
    const std::optional<QString> focusedGroup = std::exchange(m_cardFocus, std::nullopt);
    if (focusedGroup && QApplication::focusWidget() == this)
        focusCard(*focusedGroup, true);
}

// The cards go with every state the list passes through (a reload shows the ring first):
// a card holding the focus leaves it to the list meanwhile, and its group's new card
// takes it on.
void GroupsListView::keepCardFocus()
{
    // The walk goes up from the focused widget, so a focused "Actions" button counts for the card
    // around it. It ends at m_cards or at the top of the window, and then nothing is remembered.
    for (QWidget* up = QApplication::focusWidget(); up && up != m_cards; up = up->parentWidget()) {
        if (up->objectName() == QLatin1String("groupCard") && m_cards->isAncestorOf(up)) {
            m_cardFocus = up->property("groupId").toString();
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Handlers capture the id or the whole group by value, since the card may outlive the list state
// it was built from. The group a menu acts on is therefore the one the card was showing.
QWidget* GroupsListView::groupCard(const OrgGroup& group)
{
    auto* card = new AppCard(AppCardVariant::Elevated, m_cards);
    // The id stays out of object names and style sheets: it comes from the service.
    card->setObjectName(QStringLiteral("groupCard"));
    card->setProperty("groupId", group.id);
    card->setAccessibleName(displayName(group.name));
    card->setInteractive(true);
    connect(card, &AppCard::clicked, this, [this, id = group.id] { openDetail(id); });
    auto* content = new GroupsContextArea([this, group](const QPoint& at) { showCardMenu(group, at); }, card);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(groupsIconTile(content), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(groupsLabel(displayName(group.name), content,
        [](const AppTheme& theme) { return theme.text().titleSmall.withWeight(QFont::DemiBold); },
        "groupCardName"));
    if (group.description)
        texts->addWidget(groupsLabel(*group.description, content,
            [](const AppTheme& theme) { return theme.text().bodySmall; }, "groupCardDescription"));
    texts->addWidget(groupsLabel(groupsMemberCountText(group.memberCount), content, groupsMutedSmall, "groupCardCount"));
    row->addLayout(texts, 1);
    if (m_canManage) {
        AppIconButton* more = AppButton::iconButton(AppIconGlyph::MoreVertical, QStringLiteral("Actions"), content);
        more->setObjectName(QStringLiteral("groupCardActions"));
        auto* menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("groupCardMenu"));
        connect(menu->addAction(QStringLiteral("Ouvrir")), &QAction::triggered, this,
            [this, id = group.id] { openDetail(id); });
        connect(menu->addAction(QStringLiteral("Modifier")), &QAction::triggered, this,
            [this, group] { fireAndForget(edit(group), QStringLiteral("modification de groupe")); });
        connect(menu->addAction(QStringLiteral("Supprimer")), &QAction::triggered, this,
            [this, group] { fireAndForget(remove(group), QStringLiteral("suppression de groupe")); });
        openMenuOnPress(more, menu);
        row->addWidget(more, 0, Qt::AlignVCenter);
    }
    card->setChild(content);
    return card;
}

// The context menu of a card. Without management rights it holds only the entry that opens the
// group; "Renommer" leads to the same form as "Modifier" in the button's menu.
void GroupsListView::showCardMenu(const OrgGroup& group, const QPoint& globalPosition)
{
    QList<PermissionMenuItem> entries { { .icon = AppIconGlyph::OpenInNew,
        .label = QStringLiteral("Ouvrir"),
        .onSelected = [this, id = group.id] { openDetail(id); } } };
    if (m_canManage) {
        entries.append({ .icon = AppIconGlyph::Tune,
            .label = QStringLiteral("Renommer"),
            .onSelected = [this, group] { fireAndForget(edit(group), QStringLiteral("modification de groupe")); } });
        entries.append({ .icon = AppIconGlyph::Delete,
            .label = QStringLiteral("Supprimer"),
            .onSelected = [this, group] { fireAndForget(remove(group), QStringLiteral("suppression de groupe")); },
            .destructive = true });
    }
    fireAndForget(showStaticItemMenu(this, globalPosition, entries), QStringLiteral("menu de groupe"));
}

void GroupsListView::openDetail(const QString& groupId)
{
    // Cards take the focus from the keyboard only: a focused card is one the user reached
    // with Tab (its own Enter, or its menu's "Ouvrir").
    const QWidget* focused = QApplication::focusWidget();
    // Read before render(), which takes the focus away from the card and would make every opening
    // look like one by mouse.
    const bool byKeyboard = focused && m_cards->isAncestorOf(focused);
    m_openGroupId = groupId;
    m_openedByKeyboard = byKeyboard;
    render();
    // The page may not be on screen: if the list no longer holds the group, render() stays on the
    // list, and a page kept from before must not receive the focus.
    if (m_detail && m_screens->currentWidget() == m_detail)
        m_detail->takeFocus(byKeyboard);
}

// Serves both the back button and a deletion made in the detail page. The list is reloaded at the
// end, because the open page may have changed what the cards show.
void GroupsListView::backToList()
{
    const QWidget* focused = QApplication::focusWidget();
    // Worked out before render() discards the page and its focus with it. No focused widget at all
    // counts as holding; focus that sits outside this view is left alone.
    const bool holding = !focused || isAncestorOf(focused);
    const std::optional<QString> closed = std::exchange(m_openGroupId, std::nullopt);
    render();
    if (holding && closed)
        focusCard(*closed, m_openedByKeyboard);
    fireAndForget(m_groups->load(), QStringLiteral("groupes"));
}

// Puts the focus on the group's card after keyboard use, with the reason Tab would give. After
// mouse use, or when the group has no visible card, for instance once deleted, the list itself
// takes it.
void GroupsListView::focusCard(const QString& groupId, bool byKeyboard)
{
    if (byKeyboard) {
        for (QWidget* card : m_cards->findChildren<QWidget*>(QStringLiteral("groupCard"))) {
            if (card->property("groupId").toString() == groupId && card->isVisibleTo(this)) {
                card->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
    setFocus(Qt::OtherFocusReason);
}

// The view can be destroyed while the dialog or the request is pending, so `self` is checked after
// each await before any member is touched. edit() and remove() follow the same pattern.
QCoro::Task<> GroupsListView::create()
{
    QPointer<GroupsListView> self(this);
    const std::optional<GroupFormResult> form = co_await GroupFormDialog::show(this, std::nullopt);
    if (!self || !form)
        co_return;
    const std::optional<Failure> failure = co_await m_groups->create(form->name, form->description);
    if (!self)
        co_return;
    if (failure)
        showErrorSnackbar(this, *failure);
    else
        AppSnackbar::info(this, QStringLiteral("Groupe « ") + form->name + QStringLiteral(" » créé."));
}

// The group is taken by value: the copy lives in the coroutine's frame, while the card that
// started the edit may be rebuilt before the dialog closes.
QCoro::Task<> GroupsListView::edit(OrgGroup group)
{
    QPointer<GroupsListView> self(this);
    // Bound first: the dialog takes an optional, which would be a temporary of the await.
    QCoro::Task<std::optional<GroupFormResult>> asking = GroupFormDialog::show(this, group);
    const std::optional<GroupFormResult> form = co_await std::move(asking);
    if (!self || !form)
        co_return;
    // An emptied description is sent as an empty string, not as an absent one, unlike in create().
    const QString description = form->description.value_or(QString());
    const std::optional<Failure> failure = co_await m_groups->update(group.id, form->name, description);
    if (!self)
        co_return;
    if (failure)
        showErrorSnackbar(this, *failure);
    else
        AppSnackbar::info(this, QStringLiteral("Groupe mis à jour."));
}

// Nothing is sent unless the user confirms. The group is held by value for the same reason as in
// edit().
QCoro::Task<> GroupsListView::remove(OrgGroup group)
{
    QPointer<GroupsListView> self(this);
    const bool confirmed = co_await confirmGroupDeletion(this, group);
    if (!self || !confirmed)
        co_return;
    const std::optional<Failure> failure = co_await m_groups->deleteGroup(group.id);
    if (!self)
        co_return;
    if (failure)
        showErrorSnackbar(this, *failure);
    else
        AppSnackbar::info(this, QStringLiteral("Groupe supprimé."));
}

// The session is read once, here; without an authenticated user nothing is requested.
GroupsPage::GroupsPage(GroupsPageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("groupsPage"));
    setAccessibleName(groupsPageTitle(this));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    const auto* authenticated = m_deps.session.as<Authenticated>();
    if (!authenticated) {
        auto* empty = new EmptyState(AppIconGlyph::Shield, QStringLiteral("Accès refusé"),
            QStringLiteral("Connectez-vous pour gérer les groupes."), nullptr);
        empty->setObjectName(QStringLiteral("groupsDenied"));
        showState(framed(empty));
        return;
    }
    auto* waiting = new QWidget;
    auto* column = new QVBoxLayout(waiting);
    column->addWidget(new ProgressRing(36, waiting), 1, Qt::AlignCenter);
    // The ring goes in before enter() starts: a QCoro task runs at once up to its first
    // suspension, and showing the ring afterwards could cover its result.
    showState(framed(waiting));
    fireAndForget(enter(authenticated->user.sub), QStringLiteral("groupes de l'organisation"));
}

// Gives a bare state the title bar and back button. The list view is shown without it, as it
// builds its own bar.
QWidget* GroupsPage::framed(QWidget* content)
{
    auto* frame = new QWidget(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(groupsTopBar(frame, m_deps.onBack));
    content->setParent(frame);
    column->addWidget(content, 1);
    return frame;
}

// Replaces the current content. The old widget is deleted later, from the event loop, so a handler
// still running inside it can finish.
void GroupsPage::showState(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_root->addWidget(content);
}

// Finds the active organization and whether the user manages its groups. Failures never reach the
// caller: a failed organization lookup gives no organization, and a failed role lookup gives one
// without management rights, so the groups stay readable.
QCoro::Task<GroupsScope> GroupsPage::resolveScope(GroupRepository& repository,
    std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationId, QString subject)
{
    GroupsScope scope;
    if (activeOrganizationId) {
        try {
            const std::optional<QString> active = co_await activeOrganizationId();
            scope.organizationId = active;
        } catch (const std::exception&) {
            scope.organizationId.reset();
        }
    }
    // An active id equal to the user's own subject is not an organization: with subject "u1" and
    // active id "u1", no role is asked for. The id stays in the result, so enter() has to repeat
    // this test.
    if (!scope.organizationId || scope.organizationId->isEmpty() || *scope.organizationId == subject)
        co_return scope;
    try {
        // An absent role equals neither string, so it gives no management rights.
        const std::optional<QString> role = co_await repository.myOrgRole(*scope.organizationId);
        // As the service writes them: another case is not a manager's role.
        scope.canManage = role == QStringLiteral("OWNER") || role == QStringLiteral("ADMIN");
    } catch (const std::exception&) {
        scope.canManage = false;
    }
    co_return scope;
}

// Replaces the waiting ring with the outcome. The page may be gone by the time the scope is known,
// hence the check before anything is shown.
QCoro::Task<> GroupsPage::enter(QString subject)
{
    QPointer<GroupsPage> self(this);
    const GroupsScope scope = co_await resolveScope(m_deps.repository, m_deps.activeOrganizationId, subject);
    if (!self)
        co_return;
    if (!scope.organizationId || scope.organizationId->isEmpty() || *scope.organizationId == subject) {
        auto* empty = new EmptyState(AppIconGlyph::Business, QStringLiteral("Aucune organisation active"),
            QStringLiteral("Les groupes appartiennent à une organisation. Sélectionnez une organisation pour gérer ses "
                           "groupes."));
        empty->setObjectName(QStringLiteral("groupsNoOrganization"));
        showState(framed(empty));
        co_return;
    }
    // Management rights are settled at this point and passed down; the list view and the group
    // pages it opens do not ask for the role again.
    m_view = new GroupsListView(m_deps, *scope.organizationId, scope.canManage, this);
    showState(m_view);
}

} // namespace korvane

#include "moc_groups_page.cpp"
