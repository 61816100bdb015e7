/*
 * Runs a search page whose results live in a cubit: text, filters and scope go down to it, and its
 * state changes come back through render(), which picks one page of a stack. Typing, a changed
 * filter, a changed scope and a retry all end in onChanged(), which joins the text with the active
 * drive, the filters and the scope. applyFilters() and setScope() store their value before they
 * rebuild the chips and search again, because both steps read the members. Hits open or show their
 * menu through dependencies, several of which may be absent.
 */
#include "features/search/presentation/search_page.h"

#include "auth_session/auth_cubit.h"
#include "core/common/clock.h"
#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "error_views/app_error_state_view.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/domain/drive.h"
#include "features/files/presentation/text_input_dialog.h"
#include "features/search/application/search_cubit.h"
#include "features/files/application/item_action.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/presentation/permission_aware_menu.h"
#include "features/search/presentation/search_hit_list.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A null `type` stands for no type filter. The label is kept as UTF-8 bytes and decoded when its
// chip is made.
struct SearchTypeChip {
    const char* label;
    std::optional<QString> type;
};

const QList<SearchTypeChip>& searchTypeChips()
{
    // Values ending in a slash name a whole MIME family, while the PDF entry names one exact type.
    // The list is built on the first call and shared afterwards, so returning a reference is fine.
    static const QList<SearchTypeChip> chips { { "Tous", std::nullopt }, { "Images", QStringLiteral("image/") },
        { "Vidéos", QStringLiteral("video/") }, { "Audio", QStringLiteral("audio/") },
        { "PDF", QStringLiteral("application/pdf") } };
    return chips;
}

// A selected chip takes the same colour for border and fill, so its outline merges into it; an
// unselected one is an outline over a transparent fill. The menu arrow is hidden for the sake of
// the date chip, which carries a menu.
QString searchChipStyle(const ColorScheme& colors, bool selected)
{
    return QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 5px 12px; background: %2;"
                          " color: %3; } QToolButton::menu-indicator { image: none; width: 0; }")
        .arg(selected ? colors.secondaryContainer.name() : colors.outlineVariant.name(),
            selected ? colors.secondaryContainer.name() : QStringLiteral("transparent"),
            selected ? colors.onSecondaryContainer.name() : colors.onSurfaceVariant.name());
}

// The named cases are the actions showHitMenu() can give something to run. An action added there
// needs its glyph here, or its entry gets None.
AppIconGlyph searchMenuGlyph(ItemAction action)
{
    switch (action) {
    case ItemAction::open:
        return AppIconGlyph::OpenInNew;
    case ItemAction::showDetails:
        return AppIconGlyph::InfoOutline;
    case ItemAction::share:
        return AppIconGlyph::Share;
    case ItemAction::publicLink:
        return AppIconGlyph::Globe;
    case ItemAction::star:
        return AppIconGlyph::Star;
    default:
        return AppIconGlyph::None;
    }
}

} // namespace

// makeSearch is called on m_deps and not on the parameter, which has been moved from by then. This
// relies on m_deps being declared before m_cubit, since members are initialised in order of
// declaration.
SearchPage::SearchPage(SearchPageDependencies deps, const QString& initialQuery, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_cubit(m_deps.makeSearch())
    , m_dateLabel(QStringLiteral("Toutes dates"))
{
    setObjectName(QStringLiteral("searchPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchAppBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 16, 10);
    barRow->setSpacing(8);
    if (m_deps.onBack) {
        auto* back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("searchBack"));
        back->setAutoRaise(true);
        back->setToolTip(QStringLiteral("Retour"));
        back->setAccessibleName(back->toolTip());
        back->setIcon(AppIcon::icon(AppIconGlyph::ArrowBack, 20, AppTheme::of(this).colors().onSurface));
        connect(back, &QToolButton::clicked, this, [this] { m_deps.onBack(); });
        barRow->addWidget(back);
        PageTopBar::declare(this, bar, back);
    } else {
        PageTopBar::declare(this, bar);
    }
    m_field = new AppTextField(AppTextFieldVariant::Search, bar);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setHint(QStringLiteral("Rechercher…"));
    m_field->setMaximumWidth(720);
    connect(m_field, &AppTextField::textChanged, this, &SearchPage::onChanged);
    barRow->addWidget(m_field, 1);
    m_scopeButton = new QToolButton(bar);
    m_scopeButton->setObjectName(QStringLiteral("searchScope"));
    m_scopeButton->setAutoRaise(true);
    m_scopeButton->setToolTip(QStringLiteral("Portee"));
    m_scopeButton->setAccessibleName(m_scopeButton->toolTip());
    m_scopeButton->setPopupMode(QToolButton::InstantPopup);
    m_scopeButton->setIcon(AppIcon::icon(AppIconGlyph::Tune, 22, AppTheme::of(this).colors().onSurfaceVariant));
    auto* scopes = new QMenu(m_scopeButton);
    QAction* driveScope = scopes->addAction(QStringLiteral("Drive courant"));
    QAction* globalScope = scopes->addAction(QStringLiteral("Tous mes drives"));
    driveScope->setCheckable(true);
    globalScope->setCheckable(true);
    driveScope->setChecked(true);
    connect(driveScope, &QAction::triggered, this, [this] { setScope(SearchScope::drive); });
    connect(globalScope, &QAction::triggered, this, [this] { setScope(SearchScope::global); });
    // Triggering a checkable action flips its own mark, so picking the scope already in force
    // would leave it unchecked. Both marks are therefore set again from m_scope each time the menu
    // opens.
    connect(scopes, &QMenu::aboutToShow, this, [this, driveScope, globalScope] {
        driveScope->setChecked(m_scope == SearchScope::drive);
        globalScope->setChecked(m_scope == SearchScope::global);
    });
    m_scopeButton->setMenu(scopes);
    barRow->addWidget(m_scopeButton);
    root->addWidget(bar);

    // One line that scrolls sideways, so the chips never widen the page.
    m_filterRow = new QScrollArea(this);
    m_filterRow->setObjectName(QStringLiteral("searchFilters"));
    auto* filterScroll = static_cast<QScrollArea*>(m_filterRow);
    filterScroll->setFrameShape(QFrame::NoFrame);
    filterScroll->setWidgetResizable(true);
    filterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filterScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* chipsHost = new QWidget(filterScroll);
    m_chips = new QHBoxLayout(chipsHost);
    m_chips->setContentsMargins(16, 0, 16, 8);
    m_chips->setSpacing(8);
    filterScroll->setWidget(chipsHost);
    filterScroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    filterScroll->setFixedHeight(56);
    // Hidden at first because the page starts in the drive scope; setScope() shows the row for a
    // global search.
    m_filterRow->hide();
    root->addWidget(m_filterRow);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_idle = new EmptyState(AppIconGlyph::Search, QStringLiteral("Tapez pour rechercher"),
        QStringLiteral("2 caracteres minimum. Resultats live."), nullptr, bodyHost);
    m_idle->setObjectName(QStringLiteral("searchIdle"));
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("searchLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 0, Qt::AlignCenter);
    // The error and no-result pages start as empty hosts with a layout. render() fills them, as
    // their content depends on the failure or on the query.
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("searchError"));
    new QVBoxLayout(m_errorHost);
    m_noResultHost = new QWidget(bodyHost);
    m_noResultHost->setObjectName(QStringLiteral("searchNoResult"));
    new QVBoxLayout(m_noResultHost);
    m_results = new QScrollArea(bodyHost);
    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setWidgetResizable(true);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QWidget* page : { m_idle, m_loading, m_errorHost, m_noResultHost, static_cast<QWidget*>(m_results) })
        m_body->addWidget(page);
    root->addWidget(bodyHost, 1);

    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &SearchPage::render);
    // The signal reports only later changes, so the state the cubit starts in has to be drawn by
    // hand.
    render();
    const QString trimmed = initialQuery.trimmed();
    if (!trimmed.isEmpty()) {
        m_field->setText(trimmed);
        // The first search waits for the event loop, so it starts after the constructor has
        // returned. With the page as the timer's context, nothing runs if the page is destroyed
        // before that.
        QTimer::singleShot(0, this, [this, trimmed] { onChanged(trimmed); });
    }
}

SearchPage::~SearchPage()
{
    // Disconnecting comes first, so that a state change during close() cannot call render() on a
    // page that is being destroyed.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

void SearchPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The field takes the focus on the first showing only; when the page is hidden and shown
    // again, the focus is left alone.
    if (!m_focused) {
        m_focused = true;
        m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

void SearchPage::setQuery(const QString& text)
{
    m_field->setText(text);
    onChanged(text);
}

void SearchPage::onChanged(const QString& text)
{
    // The drive is looked up at each search and not remembered, so a switch made meanwhile is
    // taken into account. The id stays empty while no drive is loaded.
    std::optional<QString> driveId;
    if (const auto* loaded = m_deps.activeDrive.as<ActiveDriveLoaded>())
        driveId = loaded->drive.id;
    m_cubit->queryChanged(text, driveId, m_filters, m_scope);
}

void SearchPage::applyFilters(const SearchFilters& filters)
{
    m_filters = filters;
    renderFilters();
    onChanged(m_field->text());
}

// The filters are kept when the scope changes, so going back to a global search brings the chips
// back with the same choices.
void SearchPage::setScope(SearchScope scope)
{
    m_scope = scope;
    m_filterRow->setVisible(scope == SearchScope::global);
    renderFilters();
    onChanged(m_field->text());
}

// Asks for a tag without blocking. The page may be gone when the answer comes, hence the guarded
// pointer. A cancelled or blank answer leaves the filters as they were, and "  devis " is stored
// as "devis".
void SearchPage::pickTag()
{
    QPointer<SearchPage> self(this);
    QCoro::Task<std::optional<QString>> asking = TextInputDialog::show(
        this, QStringLiteral("Filtrer"), QStringLiteral("Nom du tag"), QStringLiteral("Filtrer par tag"));
    fireAndForget(std::move(asking), QStringLiteral("filtre par tag"), this, [self](std::optional<QString> tag) {
        if (self && tag && !tag->trimmed().isEmpty())
            self->applyFilters(self->m_filters.withTag(tag->trimmed()));
    });
}

// The style is fixed from `selected` when the chip is made, so a changed choice shows only once
// renderFilters() has built new chips.
QToolButton* SearchPage::chip(const QString& text, bool selected, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("searchChip"));
    button->setText(text);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(searchChipStyle(AppTheme::of(this).colors(), selected));
    return button;
}

void SearchPage::renderFilters()
{
    // Takes out the old chips before making new ones. They are deleted later and not at once,
    // because a chip's own click or menu action often leads here and its signal is still being
    // delivered. The closing stretch has no widget, hence the test.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (m_scope != SearchScope::global)
        return;
    const ColorScheme& colors = AppTheme::of(this).colors();
    for (const SearchTypeChip& type : searchTypeChips()) {
        const QString label = QString::fromUtf8(type.label);
        // Two empty optionals compare equal, so "Tous" is the selected chip when no type filter is
        // set.
        QToolButton* button = chip(label, m_filters.type == type.type, m_chips->parentWidget());
        const std::optional<QString> value = type.type;
        connect(button, &QToolButton::clicked, this, [this, value] { applyFilters(m_filters.withType(value)); });
        m_chips->addWidget(button);
    }
    QToolButton* date = chip(m_dateLabel, m_filters.from.has_value(), m_chips->parentWidget());
    date->setObjectName(QStringLiteral("searchDateChip"));
    date->setIcon(AppIcon::icon(AppIconGlyph::Event, 16, colors.onSurfaceVariant));
    date->setToolTip(QStringLiteral("Filtrer par date"));
    date->setPopupMode(QToolButton::InstantPopup);
    auto* dates = new QMenu(date);
    // The number is how many days to go back from now; 0 means no limit, and a negative value
    // means since the first of January of the current year.
    const QList<QPair<QString, int>> ranges { { QStringLiteral("Toutes dates"), 0 }, { QStringLiteral("Aujourd'hui"), 1 },
        { QStringLiteral("7 derniers jours"), 7 }, { QStringLiteral("30 derniers jours"), 30 },
        { QStringLiteral("Cette année"), -1 } };
    for (const auto& [label, days] : ranges) {
        QAction* action = dates->addAction(label);
        // Label and days are captured by copy, since the list they come from is gone once this
        // method returns.
        connect(action, &QAction::triggered, this, [this, label, days] {
            // Has to be set before applyFilters(), which rebuilds the date chip with this label.
            m_dateLabel = label;
            std::optional<QDateTime> from;
            // The clock is read when the range is picked, and the limit then stays put. With 7
            // days it lies 7 × 24 × 3600 = 604800 seconds before that moment. The local date
            // matters for the year case: just after midnight on New Year's Day, the UTC year can
            // differ from the local one.
            const QDateTime now = m_deps.clock.nowUtc().toLocalTime();
            if (days > 0)
                from = now.addSecs(-qint64(days) * 24 * 3600);
            else if (days < 0)
                from = QDateTime(QDate(now.date().year(), 1, 1), QTime(0, 0));
            applyFilters(m_filters.withFrom(from));
        });
    }
    date->setMenu(dates);
    m_chips->addWidget(date);
    // The "Mes fichiers" chip needs a signed-in user, so a null session or any other state leaves
    // it out.
    const auto* signedIn = m_deps.session ? m_deps.session->as<Authenticated>() : nullptr;
    if (signedIn) {
        QToolButton* mine = chip(QStringLiteral("Mes fichiers"), m_filters.ownerId.has_value(), m_chips->parentWidget());
        mine->setObjectName(QStringLiteral("searchMineChip"));
        mine->setIcon(AppIcon::icon(AppIconGlyph::Person, 16, colors.onSurfaceVariant));
        // The id is copied for the handler, which would otherwise depend on a session state that
        // can be replaced before the click.
        const QString subject = signedIn->user.sub;
        // Works as a toggle: a first click sets the owner filter to this user, and the next one
        // clears it.
        connect(mine, &QToolButton::clicked, this, [this, subject] {
            applyFilters(m_filters.withOwnerId(m_filters.ownerId ? std::nullopt : std::optional<QString>(subject)));
        });
        m_chips->addWidget(mine);
    }
    QToolButton* tag = chip(m_filters.tag ? QStringLiteral("Tag : ") + *m_filters.tag : QStringLiteral("Tag"),
        m_filters.tag.has_value(), m_chips->parentWidget());
    tag->setObjectName(QStringLiteral("searchTagChip"));
    tag->setIcon(AppIcon::icon(AppIconGlyph::Badge, 16, colors.onSurfaceVariant));
    // With a tag set, a click removes it; without one, it asks for a name. Changing a tag
    // therefore takes two clicks.
    connect(tag, &QToolButton::clicked, this, [this] {
        if (m_filters.tag)
            applyFilters(m_filters.withTag(std::nullopt));
        else
            pickTag();
    });
    m_chips->addWidget(tag);
    m_chips->addStretch(1);
}

// A folder hit only closes the page; a file hit closes it once done with the file,
// unless the page has left the screen meanwhile.
void SearchPage::openHit(const DriveItem& item)
{
    if (item.isFolder()) {
        closePage();
        return;
    }
    // Without a way to open files, clicking one does nothing and the page stays open.
    if (!m_deps.openFile)
        return;
    fireAndForget(m_deps.openFile(window(), item), QStringLiteral("resultat de recherche"), this, [this] {
        if (isVisible())
            closePage();
    });
}

void SearchPage::closePage()
{
    if (m_deps.close)
        m_deps.close();
}

// Builds the menu in two passes of choice: an entry is dropped if its right cannot be learnt, then
// if nothing here can carry it out. Opening a folder is among those dropped, since only files get
// that action.
void SearchPage::showHitMenu(const DriveItem& item, const QPoint& globalPosition)
{
    QPointer<SearchPage> self(this);
    const bool rights = bool(m_deps.makeItemPermission);
    QList<PermissionMenuItem> entries;
    for (const ItemMenuEntry& entry : itemMenuEntriesFor(item, false)) {
        const ItemAction action = entry.action;
        const std::optional<SharePermission> required = requiredPermissionFor(action);
        // Without a way to learn the right, what needs one is left out.
        if (required && !rights)
            continue;
        std::function<void()> run;
        if (action == ItemAction::open && !item.isFolder() && m_deps.openFile) {
            // The menu outlives this call, and new results may replace the list meanwhile. The
            // action therefore holds its own copy of the item and checks that the page still
            // exists.
            run = [self, item] {
                if (self)
                    self->openHit(item);
            };
        } else if ((action == ItemAction::showDetails || action == ItemAction::share
                       || action == ItemAction::publicLink || action == ItemAction::star)
            && m_deps.secondary.handles(action)) {
            run = [self, item, action] {
                if (self)
                    handleSecondaryItemAction(self, self->m_deps.secondary, item, action);
            };
        }
        if (run)
            entries.append({ searchMenuGlyph(action), entry.label, required, std::move(run) });
    }
    // Leaving here when nothing remains avoids an empty menu and also a permission holder made for
    // nothing.
    if (entries.isEmpty())
        return;
    // With a permission holder the menu can weigh each entry's required right. In the static
    // branch, the loop above has kept only entries that require none.
    if (rights)
        PermissionAwareMenu::show(this, globalPosition, item, std::move(entries), m_deps.makeItemPermission());
    else
        fireAndForget(showStaticItemMenu(this, globalPosition, std::move(entries)), QStringLiteral("menu d'un résultat"));
}

// Each list made here is wired to the same two handlers, so grouped and ungrouped hits behave
// alike.
QWidget* SearchPage::hitList(const QList<DriveItem>& hits, QWidget* parent)
{
    auto* list = new SearchHitList(hits, m_deps.clock, parent);
    connect(list, &SearchHitList::openRequested, this, &SearchPage::openHit);
    connect(list, &SearchHitList::menuRequested, this, &SearchPage::showHitMenu);
    return list;
}

// Exactly one page of the stack is shown for a state. The first three states return early, which
// leaves SearchResults as the last case; its pointer is used without a test, so a new kind of
// state needs its own branch before that point.
void SearchPage::render()
{
    if (m_cubit->is<SearchIdle>()) {
        m_body->setCurrentWidget(m_idle);
        return;
    }
    if (m_cubit->is<SearchLoading>()) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (const auto* error = m_cubit->as<SearchError>()) {
        // The old view is deleted later because its own retry signal may have led here. Its
        // pointer clears itself on destruction, so it never dangles between two errors.
        if (m_error)
            m_error->deleteLater();
        m_error = new AppErrorStateView(error->failure, m_errorHost);
        m_error->setRetryOffered(true);
        // A retry takes the text now in the field, with the current drive, filters and scope, and
        // not the query that failed.
        connect(m_error, &AppErrorStateView::retryRequested, this, [this] { onChanged(m_field->text()); });
        m_errorHost->layout()->addWidget(m_error);
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    const auto* results = m_cubit->as<SearchResults>();
    if (results->hits.isEmpty()) {
        // The previous message goes before a new one is added, or they would pile up. The text
        // quotes the query held in the results, since the field may already hold something newer.
        QLayout* layout = m_noResultHost->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // A query past a line's length is cut in its middle and may wrap, so that both
        // quotes stay in sight rather than the line being clipped at both ends.
        auto* empty = new EmptyState(AppIconGlyph::Search, QStringLiteral("Aucun résultat"),
            QStringLiteral("pour \"") + quotedName(results->query) + QStringLiteral("\""), nullptr, m_noResultHost);
        layout->addWidget(empty);
        m_body->setCurrentWidget(m_noResultHost);
        return;
    }
    // Built without a parent, away from the screen; the scroll area takes ownership when it is set
    // below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(0);
    // The scope comes from the results and not from m_scope, which may already have changed for a
    // search still under way. Each group gets a header with its count, such as "label (12)" for 12
    // members, and a list of its own.
    if (results->scope == SearchScope::global) {
        for (const auto& [label, members] : groupSearchHits(results->hits)) {
            auto* header = new QLabel(content);
            header->setObjectName(QStringLiteral("searchGroupHeader"));
            header->setTextFormat(Qt::PlainText);
            header->setText(label + QStringLiteral(" (") + QString::number(members.size()) + QStringLiteral(")"));
            header->setContentsMargins(4, 12, 0, 4);
            TextStyleBinding::bind(header, [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); });
            column->addWidget(header);
            QList<DriveItem> items;
            for (const SearchHit& hit : members)
                items.append(hit.item);
            column->addWidget(hitList(items, content));
        }
    } else {
        QList<DriveItem> items;
        for (const SearchHit& hit : results->hits)
            items.append(hit.item);
        column->addWidget(hitList(items, content));
    }
    // The lists have a fixed height, so the stretch takes up the spare room and keeps few hits at
    // the top.
    column->addStretch(1);
    // The first time there is no widget to take, and deleting the null pointer does nothing.
    delete m_results->takeWidget();
    m_results->setWidget(content);
    m_body->setCurrentWidget(m_results);
}

} // namespace korvane

#include "moc_search_page.cpp"
