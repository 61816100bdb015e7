#include "features/collaboration/presentation/shared_with_me_page.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/french_short_date.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "error_views/error_snackbar.h"
#include "error_views/show_error_snackbar.h"
#include "features/collaboration/application/collaboration_log.h"
#include "features/collaboration/application/shared_items_cubit.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/collaboration/presentation/segmented_choice.h"
#include "features/collaboration/presentation/shared_item_tile.h"
#include "features/preview/domain/preview_kind.h"
#include "l10n/app_l10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <exception>

namespace korvane {

namespace {

constexpr int kSharedListMaxWidth = 760;

bool sharedMatchesFilter(const SharedItem& shared, SharedWithMePage::Filter filter)
{
    switch (filter) {
    case SharedWithMePage::Filter::all:
        return true;
    case SharedWithMePage::Filter::privateOnly:
        return !shared.publicLink;
    case SharedWithMePage::Filter::publicOnly:
        return shared.publicLink;
    }
    return true;
}

QWidget* sharedEmptyView(AppIconGlyph glyph, const QString& title, const QString& subtitle, const char* name,
    QWidget* parent)
{
    auto* view = new EmptyState(glyph, title, subtitle, nullptr, parent);
    view->setObjectName(QLatin1String(name));
    return view;
}

} // namespace

SharedWithMePage::SharedWithMePage(SharedWithMePageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_withMe(m_deps.makeWithMe())
{
    setObjectName(QStringLiteral("sharedWithMePage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new CollaborationTopBar(QStringLiteral("Partages"), false, this));

    auto* directionRow = new QHBoxLayout;
    directionRow->setContentsMargins(16, 4, 16, 8);
    m_directions = new SegmentedChoice(this);
    m_directions->setObjectName(QStringLiteral("sharedDirections"));
    m_directions->addSegment(QStringLiteral("Avec moi"), AppIconGlyph::ArrowBack);
    m_directions->addSegment(QStringLiteral("Par moi"), AppIconGlyph::ArrowForward);
    m_directions->setMaximumWidth(420);
    directionRow->addWidget(m_directions, 1);
    directionRow->addStretch(0);
    root->addLayout(directionRow);
    connect(m_directions, &SegmentedChoice::currentChanged, this,
        [this](int index) { setDirection(index == 1 ? Direction::byMe : Direction::withMe); });

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("sharedLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 0, Qt::AlignCenter);
    // A failed first page leaves the tab empty under the snackbar that offers to retry.
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("sharedError"));
    m_emptyWithMe = sharedEmptyView(AppIconGlyph::Share, QStringLiteral("Aucun partage"),
        QStringLiteral("Les fichiers partagés explicitement avec vous apparaissent ici."), "sharedEmptyWithMe",
        bodyHost);
    m_emptyByMe = sharedEmptyView(AppIconGlyph::Upload, QStringLiteral("Aucun partage"),
        QStringLiteral("Les fichiers que vous partagez apparaissent ici."), "sharedEmptyByMe", bodyHost);

    m_listHost = new QWidget(bodyHost);
    auto* listColumn = new QVBoxLayout(m_listHost);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(16, 0, 16, 8);
    m_filters = new SegmentedChoice(m_listHost);
    m_filters->setObjectName(QStringLiteral("sharedFilters"));
    m_filters->addSegment(QStringLiteral("Tous"));
    m_filters->addSegment(QStringLiteral("Privés"), AppIconGlyph::Lock);
    m_filters->addSegment(QStringLiteral("Publics"), AppIconGlyph::Globe);
    m_filters->setMaximumWidth(420);
    filterRow->addWidget(m_filters, 1);
    filterRow->addStretch(0);
    listColumn->addLayout(filterRow);
    connect(m_filters, &SegmentedChoice::currentChanged, this, [this](int index) {
        setFilter(index == 1 ? Filter::privateOnly : index == 2 ? Filter::publicOnly : Filter::all);
    });

    auto* listStackHost = new QWidget(m_listHost);
    m_listStack = new QStackedLayout(listStackHost);
    const CenteredRowList list = centeredRowList(QStringLiteral("sharedList"), kSharedListMaxWidth, listStackHost);
    m_scroll = list.scroll;
    m_rows = list.rows;
    m_more = new QWidget(list.rows->parentWidget());
    auto* moreRow = new QHBoxLayout(m_more);
    moreRow->setContentsMargins(0, 8, 0, 8);
    auto* moreButton = new AppButton(QStringLiteral("Charger plus"), AppButtonVariant::Text, m_more);
    moreButton->setObjectName(QStringLiteral("sharedLoadMore"));
    connect(moreButton, &AppButton::clicked, this, &SharedWithMePage::loadMore);
    m_moreButton = moreButton;
    m_moreBusy = new ProgressRing(20, m_more);
    m_moreBusy->setObjectName(QStringLiteral("sharedLoadingMore"));
    moreRow->addWidget(m_moreButton, 0, Qt::AlignCenter);
    moreRow->addWidget(m_moreBusy, 0, Qt::AlignCenter);
    list.column->addWidget(m_more);
    list.column->addStretch(1);
    const QString noMatch = QStringLiteral("Aucun élément ne correspond à ce filtre.");
    m_noPrivate = sharedEmptyView(
        AppIconGlyph::Lock, QStringLiteral("Aucun partage privé"), noMatch, "sharedNoPrivate", listStackHost);
    m_noPublic = sharedEmptyView(
        AppIconGlyph::LinkOff, QStringLiteral("Aucun partage public"), noMatch, "sharedNoPublic", listStackHost);
    m_listStack->addWidget(m_scroll);
    m_listStack->addWidget(m_noPrivate);
    m_listStack->addWidget(m_noPublic);
    listColumn->addWidget(listStackHost, 1);

    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    m_body->addWidget(m_emptyWithMe);
    m_body->addWidget(m_emptyByMe);
    m_body->addWidget(m_listHost);
    root->addWidget(bodyHost, 1);

    connect(m_withMe.get(), &StateHolderBase::stateChanged, this, [this] {
        if (m_direction == Direction::withMe) {
            announceError(*m_withMe);
            render();
        }
    });
    render();
    load();
}

SharedWithMePage::~SharedWithMePage()
{
    disconnect(m_withMe.get(), nullptr, this, nullptr);
    m_withMe->close();
    if (m_byMe) {
        disconnect(m_byMe.get(), nullptr, this, nullptr);
        m_byMe->close();
    }
}

SharedItemsCubit& SharedWithMePage::current() const
{
    if (m_direction == Direction::byMe && m_byMe)
        return *m_byMe;
    return *m_withMe;
}

void SharedWithMePage::setDirection(Direction direction)
{
    if (direction == Direction::byMe && !m_byMe) {
        if (!m_deps.makeByMe) {
            m_directions->setCurrent(0);
            return;
        }
        m_byMe = m_deps.makeByMe();
        connect(m_byMe.get(), &StateHolderBase::stateChanged, this, [this] {
            if (m_direction == Direction::byMe) {
                announceError(*m_byMe);
                render();
            }
        });
    }
    if (m_direction == direction)
        return;
    m_direction = direction;
    m_directions->setCurrent(direction == Direction::byMe ? 1 : 0);
    m_listShown = false;
    if (direction == Direction::byMe && !m_byMeLoaded) {
        m_byMeLoaded = true;
        load();
    }
    render();
}

void SharedWithMePage::setFilter(Filter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    m_filters->setCurrent(filter == Filter::privateOnly ? 1 : filter == Filter::publicOnly ? 2 : 0);
    render();
}

void SharedWithMePage::load()
{
    fireAndForget(current().load(), QStringLiteral("chargement des partages"));
}

void SharedWithMePage::loadMore()
{
    fireAndForget(current().loadMore(), QStringLiteral("suite des partages"));
}

// Each time the tab's holder turns into an error: the snackbar waits for the user, and
// its "Réessayer" loads that holder again.
void SharedWithMePage::announceError(SharedItemsCubit& cubit)
{
    const auto* error = cubit.as<SharedWithMeError>();
    if (!error)
        return;
    ErrorSnackbar* snackbar = showErrorSnackbar(this, error->failure);
    QPointer<SharedWithMePage> page(this);
    SharedItemsCubit* failed = &cubit;
    snackbar->setAction(
        AppL10n::of(this).errorRetry(),
        [page, failed] {
            if (page)
                fireAndForget(failed->load(), QStringLiteral("chargement des partages"));
        },
        this);
    connect(this, &QObject::destroyed, snackbar, &QObject::deleteLater);
}

void SharedWithMePage::render()
{
    const SharedItemsCubit& cubit = current();
    if (cubit.is<SharedWithMeError>()) {
        // A further page failed: the list stays, the holder gives it back at once.
        if (!m_listShown)
            m_body->setCurrentWidget(m_errorHost);
        return;
    }
    const auto* loaded = cubit.as<SharedWithMeLoaded>();
    if (!loaded) {
        m_listShown = false;
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->items.isEmpty()) {
        m_listShown = false;
        m_body->setCurrentWidget(m_direction == Direction::byMe ? m_emptyByMe : m_emptyWithMe);
        return;
    }
    renderList(loaded->items, loaded->hasMore, loaded->loadingMore);
}

void SharedWithMePage::renderList(const QList<SharedItem>& items, bool hasMore, bool loadingMore)
{
    const bool byMe = m_direction == Direction::byMe;
    const QString prefix = byMe ? QStringLiteral("b:") : QStringLiteral("m:");
    QList<std::pair<QString, SharedItem>> keyed;
    for (const SharedItem& shared : items) {
        if (sharedMatchesFilter(shared, m_filter))
            keyed.append({ prefix + shared.item.id, shared });
    }
    m_rows->setRows(
        keyed,
        [this, byMe](const SharedItem& shared, QWidget* parent) {
            auto* tile = new SharedItemTile(shared, byMe, parent);
            connect(tile, &SharedItemTile::activated, this, &SharedWithMePage::open);
            connect(tile, &SharedItemTile::menuRequested, this, &SharedWithMePage::showMenu);
            connect(tile, &SharedItemTile::manageRequested, this,
                [this](const SharedItem& item) { startShareDialog(this, m_deps.actions, item.item); });
            return tile;
        },
        [](SharedItemTile* tile, const SharedItem& shared) { tile->setShared(shared); });
    m_more->setVisible(hasMore);
    m_moreButton->setVisible(!loadingMore);
    m_moreBusy->setVisible(loadingMore);
    if (!keyed.isEmpty())
        m_listStack->setCurrentWidget(m_scroll);
    else
        m_listStack->setCurrentWidget(m_filter == Filter::publicOnly ? m_noPublic : m_noPrivate);
    m_body->setCurrentWidget(m_listHost);
    m_listShown = true;
}

void SharedWithMePage::open(const SharedItem& shared)
{
    if (shared.item.isFolder())
        showFolderSheet(shared);
    else
        fireAndForget(openFile(shared.item), QStringLiteral("ouverture d'un fichier partagé"));
}

QCoro::Task<> SharedWithMePage::openFile(DriveItem item)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    std::optional<QString> cached;
    if (m_deps.cachedCopy) {
        // A cache that cannot be read holds no copy: the file still opens.
        try {
            QCoro::Task<std::optional<QString>> lookup = m_deps.cachedCopy(item.id);
            cached = co_await std::move(lookup);
        } catch (const std::exception& error) {
            qCWarning(lcActivity) << "copie en cache illisible:" << error.what();
        }
    }
    // The user left the list meanwhile: nothing opens over what is shown now.
    if (!alive || !isVisible())
        co_return;
    if (!cached && m_deps.openPreview && previewKindOf(item.mimeType) != PreviewKind::none)
        m_deps.openPreview(this, item);
    else if (m_deps.openLocally)
        m_deps.openLocally(this, item);
}

void SharedWithMePage::showMenu(const SharedItem& shared, QPoint globalPosition)
{
    QuickAccessMenuOptions options;
    QPointer<SharedWithMePage> page(this);
    options.open = [page, shared] {
        if (page)
            page->open(shared);
    };
    if (m_direction == Direction::byMe && m_deps.actions.secondary.handles(ItemAction::share))
        options.manageAccess = [page, item = shared.item] {
            if (page)
                startShareDialog(page, page->m_deps.actions, item);
        };
    // The entries need no right here: "Gérer l'accès" stands for the share dialog.
    QuickAccessActions actions = m_deps.actions;
    actions.secondary.shareItem = nullptr;
    actions.makeItemPermission = nullptr;
    showQuickAccessMenu(this, globalPosition, shared.item, actions, options);
}

void SharedWithMePage::showFolderSheet(const SharedItem& shared)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sharedFolderSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(content);
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Share, 32, AppTheme::of(this).colors().primary, devicePixelRatioF()));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* name = new QLabel(displayNameWrapping(shared.item.name), content);
    name->setObjectName(QStringLiteral("sharedFolderName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    TextStyleBinding::bind(name, [](const AppTheme& theme) { return theme.text().titleMedium.withWeight(600); });
    head->addWidget(name, 1);
    column->addLayout(head);
    auto* date = new QLabel(QStringLiteral("Dossier partagé le ") + formatShortDateFr(shared.sharedAt), content);
    date->setTextFormat(Qt::PlainText);
    column->addWidget(date);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    addShareChips(chips, shared, false, content);
    column->addLayout(chips);
    auto* note = new QLabel(
        QStringLiteral("Le parcours du contenu des dossiers partagés n'est pas encore disponible dans l'application."),
        content);
    note->setWordWrap(true);
    TextStyleBinding::bind(note,
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
    column->addWidget(note);
    AppDialog::open(this, QStringLiteral("Dossier partagé"), content, [](AppDialog* dialog) {
        auto* close = new AppButton(QStringLiteral("Fermer"), AppButtonVariant::Text);
        close->setObjectName(QStringLiteral("sharedFolderClose"));
        QObject::connect(close, &AppButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        return QList<QWidget*> { close };
    });
}

} // namespace korvane

#include "moc_shared_with_me_page.cpp"
