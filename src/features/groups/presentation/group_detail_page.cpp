/*
 * Shows one group with its header, its members and, for a manager with a search at hand, a field
 * to add people. Two cubits hold the group and the member list; when a state changes, the matching
 * part of the page is cleared and built again from it. User actions run as coroutines that wait
 * for a dialog or a cubit, check that the page still exists, then show a message and tell the
 * owner through the callbacks in the inputs. The three host layouts stay for the life of the page,
 * and only their content is replaced.
 */
#include "features/groups/presentation/group_detail_page.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/french_short_date.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/feedback/skeleton.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/groups/application/group_detail_cubit.h"
#include "features/groups/application/group_members_cubit.h"
#include "features/groups/presentation/group_form_dialog.h"
#include "features/groups/presentation/groups_widgets.h"
#include "features/sharing/application/recipient_search_cubit.h"
#include "features/sharing/domain/recipient.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace korvane {

namespace {

// A person found by the search, added to the group by a click, Enter or Space, as any
// button of the application.
class SearchResultButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // pressOnEnter sees the key first; what it does not take goes on to QToolButton, which keeps
    // its own handling of keys such as Space.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!pressOnEnter(this, event))
            QToolButton::keyPressEvent(event);
    }
};

// The heading leaves this width free above the avatars. It must follow the avatar size used in
// memberRow, or the titles drift away from their columns.
constexpr int kGroupAvatarColumn = 40;
// Used three times so the columns end at the same place: the gap in the heading, the side of the
// remove button, and the gap in a row without that button.
constexpr int kGroupActionColumn = 36;

// A bordered box on the raised surface colour.
QWidget* groupDetailPanel(QWidget* parent, const char* objectName)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(objectName));
    panel->setAttribute(Qt::WA_StyledBackground);
    const AppTheme& theme = AppTheme::of(parent);
    // The rule names the object, so the border and radius stay on the box itself. Without the
    // selector they would also apply to the widgets inside it.
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(QString::fromLatin1(objectName), DriveSurfaces::raised(theme.colors()).name(),
                                 theme.colors().outlineVariant.name()));
    return panel;
}

QWidget* groupMetaChip(AppIconGlyph glyph, const QString& text, QWidget* parent, const char* objectName)
{
    auto* chip = new QWidget(parent);
    chip->setObjectName(QString::fromLatin1(objectName));
    chip->setAttribute(Qt::WA_StyledBackground);
    const AppTheme& theme = AppTheme::of(parent);
    chip->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; }")
                            .arg(QString::fromLatin1(objectName), theme.colors().outlineVariant.name()));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    auto* icon = new QLabel(chip);
    icon->setPixmap(AppIcon::icon(glyph, 16, theme.colors().onSurfaceVariant).pixmap(16, 16));
    row->addWidget(icon);
    auto* label = new QLabel(text, chip);
    // A QLabel guesses by default whether its text is rich text; with this, characters that look
    // like markup show as they are.
    label->setTextFormat(Qt::PlainText);
    // The text gets a name of its own, "groupMemberCount" giving "groupMemberCountText", so it can
    // be found apart from its box and the box's border rule does not match it.
    label->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Text"));
    TextStyleBinding::bind(label, groupsMutedSmall);
    row->addWidget(label);
    return chip;
}

// Any state but a loaded list counts as busy, a failed load included. People can be added only
// once the current members are known and no other change is running.
bool groupMembersBusy(const GroupMembersCubit& members)
{
    const auto* loaded = members.as<GroupMembersLoaded>();
    return !loaded || loaded->mutating;
}

} // namespace

// The cubits and m_groupId are built from m_inputs, not from the parameter, which has been moved
// from by then. Members are initialised in the order the class declares them, so m_inputs has to
// be declared before the others.
GroupDetailPage::GroupDetailPage(GroupDetailPageInputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_groupId(m_inputs.group.id)
    , m_detail(std::make_unique<GroupDetailCubit>(m_inputs.repository, m_inputs.organizationId, m_inputs.group))
    , m_members(std::make_unique<GroupMembersCubit>(m_inputs.repository, m_inputs.organizationId, m_inputs.group.id))
{
    setObjectName(QStringLiteral("group-detail-") + m_groupId);
    // Made only for a manager and only when the owner gives a factory. From here on, a null
    // m_search is what switches off the add field, its results, the menu entry and the header
    // button.
    if (m_inputs.canManage && m_inputs.makeRecipientSearch)
        m_search = m_inputs.makeRecipientSearch();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new CollaborationTopBar(displayName(m_inputs.group.name), true, this);
    bar->setObjectName(QStringLiteral("groupDetailBar"));
    if (auto* back = bar->findChild<QWidget*>(QStringLiteral("pageBack")))
        back->setToolTip(QStringLiteral("Retour aux groupes"));
    m_title = bar->findChild<QLabel*>(QStringLiteral("pageTitle"));
    connect(bar, &CollaborationTopBar::backRequested, this, [this] {
        if (m_inputs.onBack)
            m_inputs.onBack();
    });
    m_refresh = AppButton::iconButton(AppIconGlyph::Refresh, QStringLiteral("Actualiser"), bar);
    m_refresh->setObjectName(QStringLiteral("groupDetailRefresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { fireAndForget(refreshAll(), QStringLiteral("groupe")); });
    bar->addAction(m_refresh);
    m_refreshBusy = new ProgressRing(18, bar);
    m_refreshBusy->hide();
    bar->addAction(m_refreshBusy);
    if (m_inputs.canManage) {
        AppIconButton* more = AppButton::iconButton(AppIconGlyph::MoreVertical, QStringLiteral("Actions du groupe"), bar);
        more->setObjectName(QStringLiteral("groupDetailActions"));
        auto* menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("groupDetailMenu"));
        connect(menu->addAction(QStringLiteral("Renommer / Modifier la description")), &QAction::triggered, this,
            [this] { fireAndForget(edit(), QStringLiteral("modification de groupe")); });
        // Offered only with a search, since the field that focusAddMember goes to does not exist
        // otherwise.
        if (m_search)
            connect(menu->addAction(QStringLiteral("Ajouter un membre")), &QAction::triggered, this,
                &GroupDetailPage::focusAddMember);
        connect(menu->addAction(QStringLiteral("Supprimer")), &QAction::triggered, this,
            [this] { fireAndForget(remove(), QStringLiteral("suppression de groupe")); });
        openMenuOnPress(more, menu);
        bar->addAction(more);
    }
    root->addWidget(bar);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The bar shows only when there is something to scroll: a full-height bar over a
    // short column can be dragged nowhere.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setObjectName(QStringLiteral("groupDetailScroll"));
    // The page takes the keys that scroll it: the scroll area, a stop with no name for a
    // screen reader and no ring, never takes the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget(m_scroll);
    m_column->setObjectName(QStringLiteral("groupDetailColumn"));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    // The three hosts are added in the order shown on screen: header, results, members. Rendering
    // empties and refills them in place, so a part redrawn late still lands where it belongs.
    m_headerHost = new QVBoxLayout;
    column->addLayout(m_headerHost);
    if (m_search) {
        // The field sits directly in the column, outside the hosts, so the typed text, the cursor
        // and the focus survive the redraws of the results below it.
        m_addField = new AppTextField(AppTextFieldVariant::Search, m_column);
        m_addField->setObjectName(QStringLiteral("groupAddMember"));
        m_addField->setLabel(QStringLiteral("Ajouter un membre"));
        m_addField->setHint(QStringLiteral("Rechercher un utilisateur…"));
        connect(m_addField, &AppTextField::textChanged, this, [this](const QString& text) { m_search->query(text); });
        column->addWidget(m_addField);
        m_resultsHost = new QVBoxLayout;
        column->addLayout(m_resultsHost);
        connect(m_search.get(), &StateHolderBase::stateChanged, this, &GroupDetailPage::renderResults);
    }
    m_membersHost = new QVBoxLayout;
    column->addLayout(m_membersHost);
    // Takes the spare height, so a short column stays at the top instead of spreading over the
    // viewport.
    column->addStretch(1);
    m_scroll->setWidget(m_column);
    bodyLayout->addWidget(m_scroll);
    // A child of the body but not in its layout, so it can lie over the scroll area while the top
    // bar stays uncovered. No layout sizes it: resizeEvent and renderDetail give it the body's
    // rectangle by hand.
    m_veil = new QWidget(body);
    m_veil->setObjectName(QStringLiteral("groupDetailVeil"));
    m_veil->setAttribute(Qt::WA_StyledBackground);
    // An alpha of 102 out of 255 is a 40 % black, so the page stays visible under the ring.
    m_veil->setStyleSheet(QStringLiteral("#groupDetailVeil { background: rgba(0, 0, 0, 102); }"));
    auto* veilLayout = new QVBoxLayout(m_veil);
    veilLayout->addWidget(new ProgressRing(36, m_veil), 1, Qt::AlignCenter);
    m_veil->hide();
    root->addWidget(body, 1);

    connect(m_detail.get(), &StateHolderBase::stateChanged, this, &GroupDetailPage::renderDetail);
    // The results depend on the members too: they leave out people already in the group and are
    // disabled during a change. Redrawing both lets a person who was just added disappear from the
    // candidates.
    connect(m_members.get(), &StateHolderBase::stateChanged, this, [this] {
        renderMembers();
        renderResults();
    });
    // The signals report later changes only, so the first picture is drawn by hand. This has to
    // come after the hosts and the veil are created, as both methods use them without a null
    // check.
    renderDetail();
    renderMembers();
    // Side by side; a failed first refresh keeps the group as the list gave it.
    fireAndForget(m_detail->refresh(), QStringLiteral("groupe"));
    fireAndForget(m_members->load(), QStringLiteral("membres du groupe"));
}

// The cubits are closed in the body, while the page's members still exist; the unique pointers
// destroy them afterwards. reportUpdated reads the closed flag to stay silent from then on.
GroupDetailPage::~GroupDetailPage()
{
    m_detail->close();
    m_members->close();
    if (m_search)
        m_search->close();
}

void GroupDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* body = m_veil->parentWidget())
        m_veil->setGeometry(body->rect());
    // A width equal to kCompactBelow still counts as wide. The header and the list are rebuilt
    // only when the width crosses the limit, not on each step of a drag. The results are left
    // alone because their layout is the same in both modes.
    const bool compact = event->size().width() < kCompactBelow;
    if (compact == m_compact)
        return;
    m_compact = compact;
    renderHeader();
    renderMembers();
}

void GroupDetailPage::renderDetail()
{
    const GroupDetailState& state = m_detail->state();
    if (m_title)
        m_title->setText(displayName(state.group.name));
    // The refresh button and the ring take turns in the bar, so a second refresh cannot be clicked
    // while one is running.
    m_refresh->setVisible(!state.refreshing);
    m_refresh->setEnabled(!state.refreshing);
    m_refreshBusy->setVisible(state.refreshing);
    // Sized again here because the body can change without a resize of the page, and raised below
    // because a sibling widget would otherwise cover it.
    if (QWidget* body = m_veil->parentWidget())
        m_veil->setGeometry(body->rect());
    m_veil->setVisible(state.mutating);
    m_veil->raise();
    renderHeader();
}

// Rebuilds the whole card from the cubit's state, so no pointer to a label or button in it may be
// kept across calls. It runs after each change of the group and after a switch between compact and
// wide.
void GroupDetailPage::renderHeader()
{
    clearCollaborationLayout(m_headerHost);
    const OrgGroup& group = m_detail->state().group;
    QWidget* panel = groupDetailPanel(m_column, "groupHeaderCard");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(groupsIconTile(panel), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(groupsLabel(displayName(group.name), panel,
        [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); }, "groupHeaderName"));
    // A blank description is read as absent by OrgGroup::fromJson, so it ends up on the italic
    // placeholder. Both labels carry the same object name, as only one of them exists at a time.
    if (group.description) {
        QLabel* description = groupsLabel(*group.description, panel,
            [](const AppTheme& theme) { return theme.text().bodyMedium; }, "groupHeaderDescription");
        description->setWordWrap(true);
        texts->addWidget(description);
    } else {
        texts->addWidget(groupsLabel(QStringLiteral("Aucune description"), panel,
            [](const AppTheme& theme) {
                TextStyle style = groupsMutedSmall(theme);
                style.font.setItalic(true);
                return style;
            },
            "groupHeaderDescription"));
    }
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The number comes from the group, not from the length of the member list below. That is why
    // adding or removing someone is followed by a refresh of the group in syncAfterMutation.
    chips->addWidget(groupMetaChip(AppIconGlyph::Group, groupsMemberCountText(group.memberCount), panel, "groupMemberCount"));
    if (group.createdAt)
        chips->addWidget(groupMetaChip(AppIconGlyph::Event,
            QStringLiteral("Créé le ") + formatShortDateFr(*group.createdAt), panel, "groupCreatedAt"));
    chips->addStretch(1);
    column->addLayout(chips);
    // For managers only. The cast in the choice of layout gives both arms the type QBoxLayout*; a
    // QVBoxLayout* and a QHBoxLayout* have no common type by themselves, and the expression would
    // not compile.
    if (m_inputs.canManage) {
        // Narrow, the buttons go one under the other rather than off the edge.
        QBoxLayout* actions = m_compact ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
        actions->setSpacing(8);
        auto* edit = new AppButton(QStringLiteral("Modifier"), AppButtonVariant::Secondary, panel);
        edit->setObjectName(QStringLiteral("groupEdit"));
        edit->setLeadingIcon(AppIconGlyph::Tune);
        // The local button hides the method of the same name, so the call has to go through this.
        // The same holds for the delete button below.
        connect(edit, &AppButton::clicked, this, [this] { fireAndForget(this->edit(), QStringLiteral("modification de groupe")); });
        actions->addWidget(edit);
        if (m_search) {
            auto* add = new AppButton(QStringLiteral("Ajouter un membre"), AppButtonVariant::Secondary, panel);
            add->setObjectName(QStringLiteral("groupAddMemberFocus"));
            add->setLeadingIcon(AppIconGlyph::Person);
            connect(add, &AppButton::clicked, this, &GroupDetailPage::focusAddMember);
            actions->addWidget(add);
        }
        auto* remove = new AppButton(QStringLiteral("Supprimer le groupe"), AppButtonVariant::Destructive, panel);
        remove->setObjectName(QStringLiteral("groupDelete"));
        remove->setLeadingIcon(AppIconGlyph::Delete);
        connect(remove, &AppButton::clicked, this,
            [this] { fireAndForget(this->remove(), QStringLiteral("suppression de groupe")); });
        actions->addWidget(remove);
        actions->addStretch(1);
        column->addLayout(actions);
    }
    m_headerHost->addWidget(panel);
}

// Draws what the search says now: nothing before a query, a ring while it runs, an error line, a
// line for no match, or the list of people. It runs on changes of the search and of the member
// list, so it must give a correct picture whichever came last.
void GroupDetailPage::renderResults()
{
    // The member list signals also on pages without a search, where m_resultsHost was never
    // created.
    if (!m_search)
        return;
    clearCollaborationLayout(m_resultsHost);
    const RecipientSearchState& state = m_search->state();
    if (std::holds_alternative<RecipientSearchInitial>(state))
        return;
    if (std::holds_alternative<RecipientSearchLoading>(state)) {
        m_resultsHost->addWidget(new ProgressRing(20, m_column), 0, Qt::AlignHCenter);
        return;
    }
    if (std::holds_alternative<RecipientSearchError>(state)) {
        m_resultsHost->addWidget(groupsLabel(QStringLiteral("Recherche indisponible. Reessayez."), m_column,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().error); },
            "groupSearchError"));
        return;
    }
    QList<Recipient> candidates;
    if (const auto* loaded = std::get_if<RecipientSearchLoaded>(&state)) {
        // Null while the members are loading or after a failed load. Nobody is filtered out then,
        // but groupMembersBusy disables the rows, so someone who may already be a member cannot be
        // added.
        const auto* members = m_members->as<GroupMembersLoaded>();
        for (const Recipient& recipient : loaded->recipients) {
            // Of three hits, a user outside the group, a user already in it and a recipient that
            // is not a user, only the first becomes a candidate. Members are matched by id, since
            // names can repeat.
            if (recipient.type != SharePrincipalType::user)
                continue;
            const bool member = members
                && std::any_of(members->members.cbegin(), members->members.cend(),
                    [&recipient](const GroupMember& m) { return m.id == recipient.id; });
            if (!member)
                candidates.append(recipient);
        }
    }
    // Also reached when the search did find people but all of them were filtered out above.
    if (candidates.isEmpty()) {
        m_resultsHost->addWidget(groupsLabel(QStringLiteral("Aucun utilisateur trouvé."), m_column,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); },
            "groupSearchNone"));
        return;
    }
    auto* scroll = new QScrollArea(m_column);
    scroll->setObjectName(QStringLiteral("groupSearchResults"));
    // The rows take the focus themselves; the scroll area around them would be one more stop
    // without a use.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Past this height the list scrolls on its own instead of pushing the members further down the
    // page.
    scroll->setMaximumHeight(kResultsMaxHeight);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // Read once for all rows. It needs no updating later, because a change of the member state
    // builds the rows again.
    const bool busy = groupMembersBusy(*m_members);
    for (const Recipient& candidate : std::as_const(candidates)) {
        auto* row = new SearchResultButton(list);
        row->setObjectName(QStringLiteral("groupSearchResult"));
        row->setProperty("userId", candidate.id);
        row->setAutoRaise(true);
        row->setEnabled(!busy);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A tool button takes its size hint from its own text and icon, and this one has neither;
        // the layout inside it does not count. The minimum height makes room for the avatar and
        // two lines of text.
        row->setMinimumHeight(52);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(12);
        auto* avatar = new AppAvatar(displayName(candidate.displayName), AppAvatarSize::Md, row);
        avatar->setImageAddress(groupsAvatarAddress(candidate.avatarUrl));
        // The avatar, labels and plus sign let the mouse through, so a press anywhere on the row
        // reaches the button.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(avatar);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        QLabel* name = groupsLabel(displayName(candidate.displayName), row, [](const AppTheme& theme) { return theme.text().bodyMedium; });
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(name);
        if (!candidate.email.isEmpty()) {
            QLabel* email = groupsLabel(displayName(candidate.email), row, groupsMutedSmall);
            email->setAttribute(Qt::WA_TransparentForMouseEvents);
            names->addWidget(email);
        }
        line->addLayout(names, 1);
        auto* plus = new QLabel(row);
        plus->setPixmap(AppIcon::icon(AppIconGlyph::Add, 20, AppTheme::of(this).colors().primary).pixmap(20, 20));
        plus->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(plus);
        // The candidate is captured by copy: the list it comes from is gone when this method
        // returns, long before a click. add() takes its own copy in turn, so the row may be
        // rebuilt while the request runs.
        connect(row, &QToolButton::clicked, this,
            [this, candidate] { fireAndForget(add(candidate), QStringLiteral("ajout de membre")); });
        rows->addWidget(row);
    }
    scroll->setWidget(list);
    m_resultsHost->addWidget(scroll);
}

// Shows one of four pictures: a skeleton, an error with a retry, an empty state or the table. It
// also runs when the compact mode flips, since the number of columns changes with it.
void GroupDetailPage::renderMembers()
{
    clearCollaborationLayout(m_membersHost);
    const GroupMembersState& state = m_members->state();
    if (std::holds_alternative<GroupMembersLoading>(state)) {
        QWidget* panel = groupDetailPanel(m_column, "groupMembersSkeleton");
        auto* rows = new QVBoxLayout(panel);
        rows->setContentsMargins(16, 12, 16, 12);
        rows->setSpacing(14);
        for (int i = 0; i < 4; ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(new Skeleton(32, 32, std::nullopt, SkeletonShape::Circle, panel));
            auto* bars = new QVBoxLayout;
            bars->setSpacing(6);
            bars->addWidget(new Skeleton(180, 12, std::nullopt, SkeletonShape::Rectangle, panel));
            bars->addWidget(new Skeleton(120, 10, std::nullopt, SkeletonShape::Rectangle, panel));
            row->addLayout(bars);
            row->addStretch(1);
            rows->addLayout(row);
        }
        m_membersHost->addWidget(panel);
        return;
    }
    if (const auto* error = std::get_if<GroupMembersError>(&state)) {
        auto* view = new AppErrorStateView(error->failure, m_column);
        view->setObjectName(QStringLiteral("groupMembersError"));
        // The retry runs the same load as the first one, so its outcome comes back through the
        // state signal and replaces this view.
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_members->load(), QStringLiteral("membres du groupe")); });
        m_membersHost->addWidget(view);
        return;
    }
    // Loading and error have returned above. A further state in the variant needs a branch of its
    // own before this line, or std::get throws std::bad_variant_access.
    const auto& loaded = std::get<GroupMembersLoaded>(state);
    if (loaded.members.isEmpty()) {
        auto* empty = new EmptyState(AppIconGlyph::Person, QStringLiteral("Aucun membre"),
            m_inputs.canManage ? QStringLiteral("Recherchez un utilisateur ci-dessus pour l'ajouter.")
                               : QStringLiteral("Les membres de ce groupe apparaîtront ici."),
            nullptr, m_column);
        empty->setObjectName(QStringLiteral("groupMembersEmpty"));
        m_membersHost->addWidget(empty);
        return;
    }
    QWidget* panel = groupDetailPanel(m_column, "groupMembersTable");
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* headingHost = new QWidget(panel);
    headingHost->setObjectName(QStringLiteral("groupMembersHeading"));
    headingHost->setAttribute(Qt::WA_StyledBackground);
    // The top corners repeat the panel's radius of 12; a square background would paint over the
    // rounded corners of the box.
    headingHost->setStyleSheet(QStringLiteral("#groupMembersHeading { background: %1; border-top-left-radius: 12px; "
                                              "border-top-right-radius: 12px; }")
                                   .arg(AppTheme::of(this).colors().surfaceContainerLow.name()));
    auto* heading = new QHBoxLayout(headingHost);
    heading->setContentsMargins(16, 8, 16, 8);
    heading->setSpacing(12);
    heading->addSpacing(kGroupAvatarColumn);
    // The stretch of 3 for the name and 3 for the identity splits the free width in halves.
    // memberRow uses the same margins and stretches, and the two have to change together for the
    // titles to stay above their columns.
    heading->addWidget(groupsLabel(QStringLiteral("Nom"), headingHost, groupsMutedSmall), 3);
    if (!m_compact)
        heading->addWidget(groupsLabel(QStringLiteral("Identifiant"), headingHost, groupsMutedSmall, "groupIdentityHeading"), 3);
    heading->addSpacing(kGroupActionColumn);
    rows->addWidget(headingHost);
    for (const GroupMember& member : loaded.members)
        rows->addWidget(memberRow(member, panel));
    m_membersHost->addWidget(panel);
}

// Builds one row of the table. In compact mode the identity moves under the name instead of having
// its own column, matching the heading that drops its title.
QWidget* GroupDetailPage::memberRow(const GroupMember& member, QWidget* parent)
{
    // A viewer passes an empty function instead of a menu handler. Both arms are written as
    // std::function so that they share a type. The member is copied because the loaded list can be
    // replaced while the row is still on screen.
    auto* row = new GroupsContextArea(
        m_inputs.canManage ? std::function<void(const QPoint&)>([this, member](const QPoint& at) { showMemberMenu(member, at); })
                           : std::function<void(const QPoint&)>(),
        parent);
    // The id stays out of object names and style sheets: it comes from the service.
    row->setObjectName(QStringLiteral("groupMemberRow"));
    row->setProperty("userId", member.id);
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#groupMemberRow { border-top: 1px solid %1; }")
                           .arg(AppTheme::of(this).colors().outlineVariant.name()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(12);
    const QString label = displayName(member.label());
    auto* avatar = new AppAvatar(label, AppAvatarSize::Md, row);
    avatar->setImageAddress(groupsAvatarAddress(member.avatarUrl));
    line->addWidget(avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(groupsLabel(label, row, [](const AppTheme& theme) { return theme.text().bodyMedium; }, "groupMemberName"));
    // With no display name, the name and the identity show the same text, for example the short id
    // twice for a member the service could not name.
    if (m_compact)
        names->addWidget(groupsLabel(displayName(member.identity()), row, groupsMutedSmall, "groupMemberIdentity"));
    line->addLayout(names, 3);
    if (!m_compact)
        line->addWidget(groupsLabel(displayName(member.identity()), row,
                            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); },
                            "groupMemberIdentity"),
            3);
    if (m_inputs.canManage) {
        AppIconButton* remove = AppButton::iconButton(AppIconGlyph::Block, QStringLiteral("Retirer du groupe"), row);
        remove->setObjectName(QStringLiteral("groupMemberRemove"));
        remove->setIconColor(AppTheme::of(this).colors().error);
        remove->setButtonSize(kGroupActionColumn);
        remove->setFixedSize(kGroupActionColumn, kGroupActionColumn);
        connect(remove, &QAbstractButton::clicked, this,
            [this, member] { fireAndForget(removeMember(member), QStringLiteral("retrait de membre")); });
        line->addWidget(remove);
    } else {
        // Keeps the place of the missing button, so the identity column has its width with or
        // without management rights.
        line->addSpacing(kGroupActionColumn);
    }
    return row;
}

// Offers the same removal as the button in the row. Both lead to removeMember, which asks for
// confirmation, so choosing the entry does not remove anyone by itself.
void GroupDetailPage::showMemberMenu(const GroupMember& member, const QPoint& globalPosition)
{
    const QList<PermissionMenuItem> entries { { .icon = AppIconGlyph::Block,
        .label = QStringLiteral("Retirer du groupe"),
        .onSelected = [this, member] { fireAndForget(removeMember(member), QStringLiteral("retrait de membre")); },
        .destructive = true } };
    fireAndForget(showStaticItemMenu(this, globalPosition, entries), QStringLiteral("menu de membre"));
}

// A keyboard user lands on the back button, with the Tab reason marking the move as made by
// keyboard. Otherwise the page takes the focus itself, which lets the arrow keys scroll at once.
void GroupDetailPage::takeFocus(bool byKeyboard)
{
    auto* back = findChild<QWidget*>(QStringLiteral("pageBack"));
    if (byKeyboard && back)
        back->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

// Stands in for the scroll area, which never has the focus: the navigation keys are mapped to
// slider actions and applied to its vertical bar.
void GroupDetailPage::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const auto step = [&]() -> std::optional<QAbstractSlider::SliderAction> {
        // The keypad flag is masked out because arrows on the numeric pad carry it. Down on the
        // pad leaves no modifier and scrolls; Shift+Down leaves Shift, gives no step and is passed
        // on.
        if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return std::nullopt;
        switch (event->key()) {
        case Qt::Key_Up:
            return QAbstractSlider::SliderSingleStepSub;
        case Qt::Key_Down:
            return QAbstractSlider::SliderSingleStepAdd;
        case Qt::Key_PageUp:
            return QAbstractSlider::SliderPageStepSub;
        case Qt::Key_PageDown:
            return QAbstractSlider::SliderPageStepAdd;
        case Qt::Key_Home:
            return QAbstractSlider::SliderToMinimum;
        case Qt::Key_End:
            return QAbstractSlider::SliderToMaximum;
        default:
            return std::nullopt;
        }
    }();
    if (!step) {
        // The base class ignores the key, so it travels on to the parent widget and shortcuts
        // handled there keep working.
        QWidget::keyPressEvent(event);
        return;
    }
    // The bar clamps to its range, so at either end, or with nothing to scroll, the key is used up
    // without moving anything.
    bar->triggerAction(*step);
    event->accept();
}

void GroupDetailPage::focusAddMember()
{
    if (m_addField)
        m_addField->setFocus(Qt::OtherFocusReason);
}

// Hands the owner the group as the cubit holds it now, so it has to be called after the change has
// reached the state.
void GroupDetailPage::reportUpdated()
{
    if (m_inputs.onUpdated && !m_detail->isClosed())
        m_inputs.onUpdated(m_detail->state().group);
}

QCoro::Task<> GroupDetailPage::add(Recipient candidate)
{
    // The page can be deleted while the coroutine waits, which leaves this dangling but sets self
    // to null. Any use of a member after a co_await needs this check first; the parameters and
    // locals live in the coroutine and remain valid.
    QPointer<GroupDetailPage> self(this);
    // An empty e-mail is passed on as absent, not as an empty text.
    std::optional<QString> email;
    if (!candidate.email.isEmpty())
        email = candidate.email;
    const std::optional<Failure> failure
        = co_await m_members->addMember(candidate.id, candidate.displayName, email, candidate.avatarUrl);
    if (!self)
        co_return;
    // Done before looking at the failure, so the search is reset either way. The field exists
    // here, since add() is reached only from a result row, and those need a search.
    m_addField->setText(QString());
    m_search->query(QString());
    if (failure) {
        showErrorSnackbar(this, *failure);
        co_return;
    }
    AppSnackbar::info(this, quotedName(candidate.displayName) + QStringLiteral(" ajouté au groupe."));
    co_await syncAfterMutation();
}

// Asks first, then removes, then brings the group's count up to date. The member is held by value,
// so its id and label stay usable through the dialog and the request.
QCoro::Task<> GroupDetailPage::removeMember(GroupMember member)
{
    QPointer<GroupDetailPage> self(this);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this,
        QStringLiteral("Retirer ce membre ?"),
        QStringLiteral("« ") + quotedName(member.label())
            + QStringLiteral(" » perdra l'accès aux ressources partagées avec ce groupe. Il pourra être ajouté à nouveau."),
        QStringLiteral("Retirer"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // The answer has three values: yes, no and none. Comparing with true stops on both no and
    // none, whereas testing the optional alone would let an explicit no through, since it holds a
    // value.
    if (!self || confirmed != true)
        co_return;
    const std::optional<Failure> failure = co_await m_members->removeMember(member.id);
    if (!self)
        co_return;
    if (failure) {
        showErrorSnackbar(this, *failure);
        co_return;
    }
    AppSnackbar::info(this, QStringLiteral("Membre retiré."));
    co_await syncAfterMutation();
}

// Last step of adding and removing. Nothing here touches the member list; it is the group itself
// that is read again.
QCoro::Task<> GroupDetailPage::syncAfterMutation()
{
    QPointer<GroupDetailPage> self(this);
    // The header and the list take the member count the service now gives.
    const std::optional<Failure> ignored = co_await m_detail->refresh();
    // A failed refresh is not shown, because the change it follows has succeeded and has had its
    // message. The owner is still told, with the group the cubit holds.
    Q_UNUSED(ignored);
    if (self)
        reportUpdated();
}

QCoro::Task<> GroupDetailPage::edit()
{
    QPointer<GroupDetailPage> self(this);
    // A copy, so the form keeps the values it opened with even if a refresh changes the state
    // while the dialog is up.
    const std::optional<OrgGroup> current = m_detail->state().group;
    QCoro::Task<std::optional<GroupFormResult>> asking = GroupFormDialog::show(this, current);
    const std::optional<GroupFormResult> form = co_await std::move(asking);
    // No form means the dialog gave no result, and nothing is sent.
    if (!self || !form)
        co_return;
    // An absent description is sent as an empty text: a form with the name "Ops" and no
    // description calls updateInfo with "Ops" and "".
    const QString description = form->description.value_or(QString());
    const std::optional<Failure> failure = co_await m_detail->updateInfo(form->name, description);
    if (!self)
        co_return;
    if (failure) {
        showErrorSnackbar(this, *failure);
        co_return;
    }
    AppSnackbar::info(this, QStringLiteral("Groupe mis à jour."));
    // No refresh is needed here, unlike after a membership change: the owner gets the group
    // straight from the cubit that made the update.
    reportUpdated();
}

// Deletes the group after a confirmation. On a failure the page stays open with an error message,
// and onDeleted is not called.
QCoro::Task<> GroupDetailPage::remove()
{
    QPointer<GroupDetailPage> self(this);
    const OrgGroup group = m_detail->state().group;
    const bool confirmed = co_await confirmGroupDeletion(this, group);
    if (!self || !confirmed)
        co_return;
    const std::optional<Failure> failure = co_await m_detail->deleteGroup();
    if (!self)
        co_return;
    if (failure) {
        showErrorSnackbar(this, *failure);
        co_return;
    }
    // The snackbar belongs to the window: it stays once this page is gone.
    AppSnackbar::info(this, QStringLiteral("Groupe supprimé."));
    // Comes last because the owner may drop this page in response; no member may be used after it.
    if (m_inputs.onDeleted)
        m_inputs.onDeleted();
}

// Runs one after the other, unlike the first load in the constructor. The failure of the group is
// kept until the members have loaded, so a problem with the header does not stop the list from
// being renewed.
QCoro::Task<> GroupDetailPage::refreshAll()
{
    QPointer<GroupDetailPage> self(this);
    const std::optional<Failure> failure = co_await m_detail->refresh();
    if (!self)
        co_return;
    // The result is not looked at: a failed load shows in the place of the list, with its own
    // retry.
    co_await m_members->load();
    if (!self)
        co_return;
    if (failure) {
        showErrorSnackbar(this, *failure);
        co_return;
    }
    AppSnackbar::info(this, QStringLiteral("Groupe actualisé."));
    reportUpdated();
}

} // namespace korvane

#include "moc_group_detail_page.cpp"
