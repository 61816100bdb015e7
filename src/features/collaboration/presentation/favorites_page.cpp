/*
 * Lists the user's starred items and turns clicks on them into calls on a cubit. A tile emits its
 * item in a signal, the page starts the matching cubit call without waiting for it, and the
 * outcome comes back as stateChanged, on which announceError and render read the new state. render
 * then picks one of four stacked pages (loading, error, empty, list) and hands the items, keyed by
 * id, to the row host. The connections have to exist before load() starts, or an early state
 * change would go unseen.
 */
#include "features/collaboration/presentation/favorites_page.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/feedback/busy_layer.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "error_views/error_snackbar.h"
#include "error_views/show_error_snackbar.h"
#include "features/collaboration/application/favorites_cubit.h"
#include "l10n/app_l10n.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Cap on the width of the row column: on a page 1000 px wide, (1000 - 760) / 2 leaves about 120 px
// free on both sides.
constexpr int kFavoritesListMaxWidth = 760;

} // namespace

// Builds the widgets once and leaves their content to setItem, which the page also calls to
// refresh a tile that already exists.
FavoriteItemTile::FavoriteItemTile(const DriveItem& item, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("favoriteTile"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(14);
    m_icon = new QLabel(this);
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("favoriteName"));
    m_name->setTextFormat(Qt::PlainText);
    // With the Ignored policy below, the length of the name no longer counts in the layout: a long
    // name is elided instead of pushing the star out of the row. The 40 px minimum keeps the first
    // letters visible.
    m_name->setMinimumWidth(40);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyleBinding::bind(m_name, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("favoriteDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(m_detail,
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    auto* star = new QToolButton(this);
    star->setObjectName(QStringLiteral("favoriteUnstar"));
    star->setAutoRaise(true);
    star->setToolTip(QStringLiteral("Retirer des favoris"));
    star->setAccessibleName(QStringLiteral("Retirer des favoris"));
    star->setCursor(Qt::PointingHandCursor);
    star->setIcon(AppIcon::icon(AppIconGlyph::Star, 22, AppTheme::of(this).colors().primary));
    star->setIconSize(QSize(22, 22));
    // m_item is read at the moment of the click, so a tile refreshed through setItem reports the
    // item it shows now and not the one it was built with.
    connect(star, &QToolButton::clicked, this, [this] { Q_EMIT unstarRequested(m_item); });
    row->addWidget(star);
    setItem(item);
}

void FavoriteItemTile::setItem(const DriveItem& item)
{
    m_item = item;
    const QColor iconColor = AppTheme::of(this).colors().onSurfaceVariant;
    m_icon->setPixmap(AppIcon::pixmap(item.isFolder() ? AppIconGlyph::Folder : AppIconGlyph::Document, 24, iconColor,
        devicePixelRatioF()));
    setElidedText(m_name, item.name);
    m_detail->setText(item.isFolder() ? QStringLiteral("Dossier") : formatBytes(item.size));
}

// The base handler is left out on purpose of propagation: QWidget's version ignores the event,
// which would then travel on to the parent although the menu was already requested.
void FavoriteItemTile::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(m_item, event->globalPos());
}

FavoritesPage::FavoritesPage(std::unique_ptr<FavoritesCubit> cubit, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("favoritesPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // An empty onBack gives neither a back control nor a connection, since calling an empty
    // std::function throws.
    auto* bar = new CollaborationTopBar(QStringLiteral("Favoris"), bool(onBack), this);
    if (onBack)
        connect(bar, &CollaborationTopBar::backRequested, this, [onBack] { onBack(); });
    root->addWidget(bar);

    auto* bodyHost = new QWidget(this);
    m_body = new QStackedLayout(bodyHost);
    m_loading = new QWidget(bodyHost);
    m_loading->setObjectName(QStringLiteral("favoritesLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ProgressRing(36, m_loading), 0, Qt::AlignCenter);
    // A failed load leaves the body empty under the snackbar that offers to retry.
    m_errorHost = new QWidget(bodyHost);
    m_errorHost->setObjectName(QStringLiteral("favoritesError"));
    m_empty = new EmptyState(AppIconGlyph::Star, QStringLiteral("Aucun favori"),
        QStringLiteral("Marquez un fichier ou dossier comme favori pour le retrouver ici."), nullptr, bodyHost);
    m_empty->setObjectName(QStringLiteral("favoritesEmpty"));
    m_listHost = new QWidget(bodyHost);
    auto* listLayout = new QVBoxLayout(m_listHost);
    listLayout->setContentsMargins(0, 0, 0, 0);
    const CenteredRowList list = centeredRowList(QStringLiteral("favoritesList"), kFavoritesListMaxWidth, m_listHost);
    m_scroll = list.scroll;
    m_rows = list.rows;
    // Takes the height left under the last row, so a short list stays at the top.
    list.column->addStretch(1);
    listLayout->addWidget(m_scroll);
    // A child of the list host but in no layout, so that it can lie over the rows; resizeEvent and
    // render therefore copy the host's size to it by hand. It covers the list alone, not the title
    // bar.
    m_busy = new BusyLayer(m_listHost);
    m_busy->setObjectName(QStringLiteral("favoritesBusy"));
    m_busy->hide();
    m_body->addWidget(m_loading);
    m_body->addWidget(m_errorHost);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_listHost);
    root->addWidget(bodyHost, 1);

    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &FavoritesPage::announceError);
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &FavoritesPage::render);
    // Gives the page a body before load() has reported anything.
    render();
    load();
}

FavoritesPage::~FavoritesPage()
{
    // Detached first, so that a state change during close() can't call render on a page that is
    // being destroyed. The unique_ptr frees the cubit only after this body has run.
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

void FavoritesPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_busy->setGeometry(m_listHost->rect());
}

void FavoritesPage::load()
{
    fireAndForget(m_cubit->load(), QStringLiteral("chargement des favoris"));
}

void FavoritesPage::unstar(const DriveItem& item)
{
    fireAndForget(m_cubit->unstar(item), QStringLiteral("retrait d'un favori"));
}

void FavoritesPage::showMenu(const DriveItem& item, QPoint globalPosition)
{
    // The callbacks hold a guarded pointer and their own copy of the item, because they may run
    // after this method has returned, when the page could be gone.
    QPointer<FavoritesPage> page(this);
    QuickAccessMenuOptions options;
    // Left unset for a folder, and for a file when no openFile was supplied, so the menu never
    // receives a callback that would call an empty function.
    if (!item.isFolder() && m_actions.openFile) {
        options.open = [page, item] {
            if (page)
                page->m_actions.openFile(page, item);
        };
    }
    options.unstar = [page, item] {
        if (page)
            page->unstar(item);
    };
    showQuickAccessMenu(this, globalPosition, item, m_actions, options);
}

// Each time the list turns into an error: the snackbar waits for the user, and its
// "Réessayer" loads the list again.
void FavoritesPage::announceError()
{
    const auto* error = m_cubit->as<FavoritesError>();
    if (!error)
        return;
    ErrorSnackbar* snackbar = showErrorSnackbar(this, error->failure);
    QPointer<FavoritesPage> page(this);
    snackbar->setAction(
        AppL10n::of(this).errorRetry(),
        [page] {
            if (page)
                page->load();
        },
        this);
    // The snackbar can still be waiting when the page is destroyed; it goes too, as its retry
    // would have nothing left to load.
    connect(this, &QObject::destroyed, snackbar, &QObject::deleteLater);
}

void FavoritesPage::render()
{
    // A state that is neither error nor loaded counts as loading. Emptiness is tested before
    // `mutating`, so a loaded state without items shows the empty page, with no busy layer, even
    // while an unstar is still running.
    if (m_cubit->is<FavoritesError>()) {
        m_busy->hide();
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    const auto* loaded = m_cubit->as<FavoritesLoaded>();
    if (!loaded) {
        m_busy->hide();
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (loaded->items.isEmpty()) {
        m_busy->hide();
        m_body->setCurrentWidget(m_empty);
        return;
    }
    QList<std::pair<QString, DriveItem>> keyed;
    for (const DriveItem& item : loaded->items)
        keyed.append({ item.id, item });
    // The first callback builds a tile and connects its signals; the second only gives an existing
    // tile its new item. Connecting in the second one as well would make a single click emit to
    // the page several times.
    m_rows->setRows(
        keyed,
        [this](const DriveItem& item, QWidget* parent) {
            auto* tile = new FavoriteItemTile(item, parent);
            connect(tile, &FavoriteItemTile::unstarRequested, this, &FavoritesPage::unstar);
            connect(tile, &FavoriteItemTile::menuRequested, this, &FavoritesPage::showMenu);
            return tile;
        },
        [](FavoriteItemTile* tile, const DriveItem& item) { tile->setItem(item); });
    m_body->setCurrentWidget(m_listHost);
    m_busy->setGeometry(m_listHost->rect());
    m_busy->setVisible(loaded->mutating);
    if (loaded->mutating) {
        // Above the scroll area the layer receives the clicks meant for the rows, and with the
        // focus it also keeps key presses from a star button underneath.
        m_busy->raise();
        m_busy->setFocus();
    }
}

} // namespace korvane

#include "moc_favorites_page.cpp"
