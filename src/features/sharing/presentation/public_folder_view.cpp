/*
 * Shows a shared folder as a table or a grid, with search, sorting, breadcrumb, row menus and
 * image thumbnails. The cubit holds the state: its stateChanged signal runs refresh(), which
 * updates the controls and calls fillContent() to rebuild m_shown and both lists, so an index
 * means the same entry in all three. Thumbnails follow a separate path, from a timer to
 * requestVisiblePictures(), then the cache, the decoder and showPicture(), which changes icons in
 * place. Menu actions check the current state again before they start, because a listing may
 * arrive while a menu is open.
 */
#include "features/sharing/presentation/public_folder_view.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/french_short_date.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "features/sharing/domain/public_file_kind.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/presentation/move_destination_picker.h"
#include "features/sharing/presentation/public_folder_header.h"
#include "features/sharing/presentation/public_image_gallery_screen.h"
#include "features/sharing/presentation/public_file_view.h"
#include "features/sharing/presentation/share_details_panel.h"
#include "features/sharing/presentation/public_thumbnail_pictures.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QFileDialog>
#include <QFrame>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane {

namespace {

// These labels also identify the actions: the menu hands back the chosen text and
// runMenuActionOn() compares it with the same constants.
const QString kFolderMenuRename = QStringLiteral("Renommer");
const QString kFolderMenuMove = QStringLiteral("Déplacer");
const QString kFolderMenuDelete = QStringLiteral("Supprimer");
const QString kNoValue = QStringLiteral("--");

// The order here is the order of the sort menu. A new sort must be added here to be offered, and
// to publicSortLabel() to have a text.
constexpr PublicFolderSort kAllPublicSorts[] = { PublicFolderSort::nameAsc, PublicFolderSort::nameDesc,
    PublicFolderSort::sizeAsc, PublicFolderSort::sizeDesc, PublicFolderSort::dateAsc, PublicFolderSort::dateDesc };

QTableWidgetItem* publicFolderCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The folder test comes first, so a folder named "photos.zip" keeps the folder icon instead of one
// drawn from its name.
QIcon publicEntryIcon(const PublicFolderEntry& entry, int size, const QWidget* context)
{
    if (entry.isFolder)
        return AppIcon::icon(AppIconGlyph::Folder, size, QColor(0xFB, 0xC0, 0x2D));
    const PublicFileFamily family = publicFileFamily(entry.name, entry.mimeType);
    return AppIcon::icon(publicFileGlyph(family), size, publicFileColor(family, context));
}

// Pictures only where the link lets the visitor have the file anyway.
bool showsPicture(const PublicFolderEntry& entry, const PublicLinkRights& rights)
{
    return rights.download && !entry.isFolder && isGalleryImage(entry.name, entry.mimeType)
        && PublicThumbnailCache::worthFetching(entry.sizeBytes);
}

// A file listed with another size is another picture.
QString pictureKey(const PublicFolderReady& ready, const PublicFolderEntry& entry)
{
    // A file of 2048 bytes gets the cache key followed by "#2048", and one of unknown size "#-1".
    // The byte cache is keyed without this suffix, so the two kinds of key must not be compared
    // with each other.
    return PublicThumbnailCache::keyOf(ready.token, publicEntryPath(ready.pathSegments, entry.name))
        + QStringLiteral("#%1").arg(entry.sizeBytes.value_or(-1));
}

} // namespace

// The result is used in two ways: an empty list hides the action column, and runMenuActionOn()
// checks the chosen action against a freshly made list. The rights belong to the link, so the rows
// of a listing share the same actions.
QStringList publicEntryMenuActions(const PublicLinkRights& rights)
{
    QStringList actions;
    if (rights.edit)
        actions << kFolderMenuRename << kFolderMenuMove;
    if (rights.remove)
        actions << kFolderMenuDelete;
    return actions;
}

// Both sides are put in lower case and matched anywhere in the name, so "rap" keeps "Mon
// Rapport.pdf". The order of the entries is kept, and an empty query keeps them all.
QList<PublicFolderEntry> filterPublicEntries(const QList<PublicFolderEntry>& entries, const QString& query)
{
    if (query.isEmpty())
        return entries;
    const QString needle = query.toLower();
    QList<PublicFolderEntry> kept;
    for (const PublicFolderEntry& entry : entries) {
        if (entry.name.toLower().contains(needle))
            kept.append(entry);
    }
    return kept;
}

// Only 1 takes the singular, so an empty folder reads "0 éléments".
QString publicEntryCountText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 élément") : QStringLiteral("%1 éléments").arg(count);
}

QString publicSortLabel(PublicFolderSort sort)
{
    // There is no default case, which lets the compiler warn when a sort is added without a label.
    // A value outside the enumeration ends in an empty string.
    switch (sort) {
    case PublicFolderSort::nameAsc:
        return QStringLiteral("Nom (A-Z)");
    case PublicFolderSort::nameDesc:
        return QStringLiteral("Nom (Z-A)");
    case PublicFolderSort::sizeAsc:
        return QStringLiteral("Taille (croissant)");
    case PublicFolderSort::sizeDesc:
        return QStringLiteral("Taille (décroissant)");
    case PublicFolderSort::dateAsc:
        return QStringLiteral("Date (ancien)");
    case PublicFolderSort::dateDesc:
        return QStringLiteral("Date (récent)");
    }
    return {};
}

// Segments "A" and "B" with the name "c.txt" give "A/B/c.txt". At the root there are no segments
// and the result is just "c.txt", with no leading slash. The list is copied first, so the caller's
// segments are left alone.
QString publicEntryPath(const QStringList& segments, const QString& name)
{
    return (QStringList(segments) << name).join(QLatin1Char('/'));
}

// Builds the widgets once and connects them; what depends on the folder is left to refresh(). The
// cubit is not owned and must outlive the view, since the handlers call it directly.
PublicFolderView::PublicFolderView(const PublicPagesContext& context, PublicFolderCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_cubit(cubit)
    , m_header(new PublicFolderHeader(this))
    , m_newFolder(new QPushButton(this))
    , m_upload(new QPushButton(this))
    , m_details(new QPushButton(this))
    , m_zip(new QPushButton(QStringLiteral("Tout télécharger"), this))
    , m_breadcrumbHost(new QWidget(this))
    , m_breadcrumb(new QHBoxLayout(m_breadcrumbHost))
    , m_search(new QLineEdit(this))
    , m_viewMode(new QToolButton(this))
    , m_sort(new QToolButton(this))
    , m_progress(new QProgressBar(this))
    , m_content(new QStackedWidget(this))
    , m_table(new QTableWidget(this))
    , m_grid(new QListWidget(this))
    , m_empty(new QLabel(this))
{
    setObjectName(QStringLiteral("public-folder-view"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    auto* folderPage = new QWidget(m_pages);
    m_pages->addWidget(folderPage);
    auto* page = new QVBoxLayout(folderPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new ShareAppBar(m_context.go, this));
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    page->addLayout(m_row, 1);
    auto* card = new QWidget(this);
    card->setMaximumWidth(1120);
    m_row->addStretch(1);
    // A stretch of 100 against 1 on each side gives the card nearly all the width until it reaches
    // its maximum of 1120. Beyond that the side stretches share the rest: at 1600 wide, without
    // the details panel, 240 on each side.
    m_row->addWidget(card, 100);
    m_row->addStretch(1);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(10);

    const QColor primary = palette().color(QPalette::Highlight);
    m_newFolder->setObjectName(QStringLiteral("share-folder-new"));
    m_newFolder->setIcon(AppIcon::icon(AppIconGlyph::Add, 18, primary));
    m_newFolder->setToolTip(QStringLiteral("Nouveau dossier"));
    m_newFolder->setAccessibleName(QStringLiteral("Nouveau dossier"));
    m_upload->setObjectName(QStringLiteral("share-folder-upload"));
    m_details->setObjectName(QStringLiteral("share-folder-details"));
    m_details->setIcon(AppIcon::icon(AppIconGlyph::InfoOutline, 18, primary));
    m_details->setCheckable(true);
    m_details->setToolTip(QStringLiteral("Détails"));
    m_details->setAccessibleName(QStringLiteral("Détails"));
    m_zip->setObjectName(QStringLiteral("share-folder-zip"));
    m_zip->setIcon(AppIcon::icon(AppIconGlyph::Download, 18, primary));
    m_zip->setToolTip(QStringLiteral("Tout télécharger (ZIP)"));
    for (QPushButton* button : { m_newFolder, m_upload, m_details, m_zip })
        m_header->addAction(button);
    column->addWidget(m_header);

    m_breadcrumb->setContentsMargins(0, 0, 0, 0);
    m_breadcrumb->setSpacing(2);
    column->addWidget(m_breadcrumbHost);

    auto* tools = new QHBoxLayout;
    m_search->setObjectName(QStringLiteral("share-folder-search"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher dans ce dossier"));
    m_search->setFixedWidth(260);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(AppIcon::icon(AppIconGlyph::Search, 16, palette().color(QPalette::PlaceholderText)),
        QLineEdit::LeadingPosition);
    tools->addWidget(m_search);
    m_viewMode->setObjectName(QStringLiteral("share-folder-view-mode"));
    m_viewMode->setAutoRaise(true);
    tools->addWidget(m_viewMode);
    tools->addStretch(1);
    m_sort->setObjectName(QStringLiteral("share-folder-sort"));
    m_sort->setToolTip(QStringLiteral("Trier"));
    m_sort->setPopupMode(QToolButton::InstantPopup);
    m_sort->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sort->setAutoRaise(true);
    auto* sortMenu = new QMenu(m_sort);
    for (PublicFolderSort sort : kAllPublicSorts) {
        QAction* action = sortMenu->addAction(publicSortLabel(sort));
        action->setCheckable(true);
        // Stored as a number so that refresh() can find the action of the current sort and tick
        // it.
        action->setData(static_cast<int>(sort));
        connect(action, &QAction::triggered, this, [this, sort] { m_cubit.setSort(sort); });
    }
    m_sort->setMenu(sortMenu);
    tools->addWidget(m_sort);
    column->addLayout(tools);

    // Equal bounds turn the bar into a busy indicator with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(2);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);

    m_table->setObjectName(QStringLiteral("share-folder-table"));
    // The fourth column has no title: it holds the row's menu button and is hidden when the link
    // allows no action. Its index, 3, is also the limit used by the click handler and by
    // fillContent().
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels(
        { QStringLiteral("NOM"), QStringLiteral("MODIFIÉ LE"), QStringLiteral("TAILLE"), QString() });
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Fixed);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setColumnWidth(1, 200);
    m_table->setColumnWidth(2, 140);
    m_table->setColumnWidth(3, 44);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->setIconSize(QSize(28, 28));
    m_table->setShowGrid(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A table's Tab walks its cells and wraps round them: the keyboard would never reach
    // the rest of the page again. The arrows move between rows.
    m_table->setTabKeyNavigation(false);
    m_content->addWidget(m_table);
    m_grid->setObjectName(QStringLiteral("share-folder-grid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setIconSize(QSize(48, 48));
    m_grid->setGridSize(QSize(180, 120));
    m_grid->setSpacing(12);
    m_grid->setWordWrap(true);
    m_content->addWidget(m_grid);
    m_empty->setObjectName(QStringLiteral("share-folder-empty"));
    // The text can contain what the visitor typed in the search field. Plain text shows it as
    // typed, where automatic detection could take it for markup.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_content->addWidget(m_empty);
    column->addWidget(m_content, 1);

    // Searching works on the listing already held: it fills the lists again and asks the cubit for
    // nothing.
    connect(m_search, &QLineEdit::textChanged, this, &PublicFolderView::fillContent);
    connect(m_viewMode, &QToolButton::clicked, this, [this] { setGridMode(!m_gridMode); });
    connect(m_details, &QPushButton::clicked, this, [this](bool on) { setDetailsShown(on); });
    // A click in the menu column must not open the entry too, so only columns 0 to 2 count.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int index, int column) {
        if (column < 3)
            openClicked(index);
    });
    connect(m_grid, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openClicked(m_grid->row(item)); });
    // Enter opens the current row or tile, as a click does.
    m_table->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_newFolder, &QPushButton::clicked, this,
        [this] { fireAndForget(askNewFolder(), QStringLiteral("nouveau dossier public")); });
    connect(m_upload, &QPushButton::clicked, this,
        [this] { fireAndForget(askUpload(), QStringLiteral("dépôt public")); });
    connect(m_zip, &QPushButton::clicked, this, [this] { fireAndForget(downloadZip(), QStringLiteral("ZIP public")); });
    connect(&m_cubit, &PublicFolderCubit::stateChanged, this, &PublicFolderView::refresh);
    m_thumbnails = m_context.thumbnails;
    // Without a cache the picture store and the timer are not created either. The methods that use
    // them test for null, and the rows keep their glyphs.
    if (m_thumbnails) {
        m_pictures = new PublicThumbnailPictures(this);
        // The cache serves every page of the run; only the folder shown takes its pictures.
        connect(m_thumbnails, &PublicThumbnailCache::ready, this, &PublicFolderView::pictureFetched);
        connect(m_pictures, &PublicThumbnailPictures::decoded, this, &PublicFolderView::showPicture);
        // Pictures are asked for as their rows come into sight, a moment after the
        // listing, a scroll or a resize changed which ones are.
        m_pictureRequests = new QTimer(this);
        m_pictureRequests->setSingleShot(true);
        // Zero means the next turn of the event loop. Several starts in one turn end in a single
        // pass, which runs once the lists have had a chance to lay out their new rows.
        m_pictureRequests->setInterval(0);
        connect(m_pictureRequests, &QTimer::timeout, this, &PublicFolderView::requestVisiblePictures);
        for (QAbstractItemView* list : { static_cast<QAbstractItemView*>(m_table), static_cast<QAbstractItemView*>(m_grid) }) {
            // The overload matters: valueChanged carries the scroll position, and start(int) would
            // take it as a delay in milliseconds.
            connect(list->verticalScrollBar(), &QScrollBar::valueChanged, m_pictureRequests, qOverload<>(&QTimer::start));
            // The viewport's Resize and Show events reveal rows without any scrolling;
            // eventFilter() turns them into a new pass.
            list->viewport()->installEventFilter(this);
        }
    }
    // The rows are made once, by refresh(): the mode only sets its button here.
    showViewMode(false);
    // Comes last because it uses the widgets and connections made above. If the cubit is not ready
    // yet it does nothing, and the first stateChanged that brings a listing fills the view.
    refresh();
}

// The button shows the mode a click leads to, not the current one: in grid mode it carries the
// list icon. The lists are not touched here, so the caller has to fill them if the mode really
// changed.
void PublicFolderView::showViewMode(bool grid)
{
    m_gridMode = grid;
    m_viewMode->setIcon(AppIcon::icon(grid ? AppIconGlyph::ViewList : AppIconGlyph::GridView, 20,
        palette().color(QPalette::WindowText)));
    m_viewMode->setToolTip(grid ? QStringLiteral("Vue liste") : QStringLiteral("Vue grille"));
}

void PublicFolderView::setGridMode(bool grid)
{
    showViewMode(grid);
    fillContent();
}

// The panel and its divider are made the first time they are asked for with a listing ready, then
// merely hidden and shown. The panel's close callback comes back here with false, which keeps the
// button and the panel in step.
void PublicFolderView::setDetailsShown(bool shown)
{
    // setChecked() does not emit clicked, the signal connected to this method, so the call does
    // not come back here.
    m_details->setChecked(shown);
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (shown && !m_panel && ready) {
        auto* divider = new QFrame(this);
        divider->setObjectName(QStringLiteral("share-details-divider"));
        divider->setFrameShape(QFrame::VLine);
        m_row->addWidget(divider);
        m_panel = new ShareDetailsPanel(*ready, [this] { setDetailsShown(false); }, this);
        m_row->addWidget(m_panel);
    }
    if (m_panel) {
        m_panel->setVisible(shown);
        // The divider is not kept in a member: its object name is the link to it, and must stay
        // the same here and where it is created.
        findChild<QFrame*>(QStringLiteral("share-details-divider"))->setVisible(shown);
    }
}

// Any state other than ready returns at once, leaving the last listing on screen.
void PublicFolderView::refresh()
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready)
        return;
    const PublicLinkRights rights = effectiveRights(ready->metadata);
    QStringList facts { publicSharerFact(ready->metadata) };
    if (ready->metadata.sharedAt)
        facts << formatShortDateFr(*ready->metadata.sharedAt);
    // Counts the whole listing, not m_shown, so typing in the search field does not change the
    // number.
    facts << publicEntryCountText(ready->entries.size());
    m_header->setTexts(ready->metadata.name, facts.join(QStringLiteral("  •  ")));
    m_newFolder->setVisible(rights.create);
    m_upload->setVisible(rights.create);
    m_upload->setEnabled(!ready->uploading);
    m_upload->setText(ready->uploading ? QStringLiteral("Dépôt…") : QStringLiteral("Déposer un fichier"));
    m_upload->setIcon(AppIcon::icon(ready->uploading ? AppIconGlyph::Refresh : AppIconGlyph::Upload, 18,
        palette().color(QPalette::Highlight)));
    m_zip->setVisible(rights.download);
    m_progress->setVisible(ready->listing);
    m_sort->setText(publicSortLabel(ready->sort));
    const ColorScheme colors = AppTheme::of(this).colors();
    m_sort->setIcon(AppIcon::icon(AppIconGlyph::Sort, 18, colors.onSurfaceVariant));
    // The drop-down arrow beside the label, not under it.
    m_sort->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding-right: 22px; }"
                                         " QToolButton::menu-indicator { subcontrol-origin: padding;"
                                         " subcontrol-position: center right; right: 6px; }")
            .arg(colors.primary.name()));
    // The ticks are set from the cubit's state and not from the click, so they also follow a sort
    // changed elsewhere.
    for (QAction* action : m_sort->menu()->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(ready->sort));
    // An unchanged path keeps its crumbs, and with them the keyboard focus. The count covers the
    // first pass at the root, where m_crumbsFor and the path are both empty: without it the empty
    // host would not be hidden. At the root the rebuild repeats on each refresh, but has no crumbs
    // to make.
    if (m_crumbsFor != ready->pathSegments || m_breadcrumb->count() == 0) {
        rebuildBreadcrumb(*ready);
        m_crumbsFor = ready->pathSegments;
    }
    if (m_panel)
        m_panel->show(*ready);
    fillContent();
}

// Segments "A" and "B" give "Accueil › A › B" at depths 0, 1 and 2, so a crumb's depth is the
// number of segments leading to it.
void PublicFolderView::rebuildBreadcrumb(const PublicFolderReady& ready)
{
    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted here. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_breadcrumb->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_breadcrumbHost->setVisible(!ready.pathSegments.isEmpty());
    if (ready.pathSegments.isEmpty())
        return;
    QStringList names { QStringLiteral("Accueil") };
    names.append(ready.pathSegments);
    for (int depth = 0; depth < names.size(); ++depth) {
        if (depth > 0)
            m_breadcrumb->addWidget(new QLabel(QStringLiteral("›"), m_breadcrumbHost));
        auto* crumb = new QToolButton(m_breadcrumbHost);
        crumb->setText(names.at(depth));
        crumb->setAutoRaise(true);
        crumb->setObjectName(QStringLiteral("share-crumb-%1").arg(depth));
        // The application's style sheet gives tool buttons the text colour, and a muted one
        // when disabled: the crumbs say their own.
        const ColorScheme colors = AppTheme::of(this).colors();
        if (depth == names.size() - 1) {
            QFont semiBold = crumb->font();
            semiBold.setWeight(QFont::DemiBold);
            crumb->setFont(semiBold);
            // The last crumb is the folder already shown; once disabled it emits no click,
            // although it is connected like the others.
            crumb->setEnabled(false);
            crumb->setStyleSheet(QStringLiteral("QToolButton:disabled { color: %1; }").arg(colors.onSurface.name()));
        } else {
            crumb->setCursor(Qt::PointingHandCursor);
            crumb->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colors.primary.name()));
        }
        connect(crumb, &QToolButton::clicked, this,
            [this, depth] { fireAndForget(m_cubit.navigateToDepth(depth), QStringLiteral("fil d'Ariane public")); });
        m_breadcrumb->addWidget(crumb);
    }
    m_breadcrumb->addStretch(1);
}

// Rebuilds the table and the grid together, whichever is showing, so that row N, tile N and
// m_shown[N] are the same entry. Clicks, the Enter key, the menus and the thumbnails all depend on
// that match. Called for a new state, a new search text and a change of mode.
void PublicFolderView::fillContent()
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready)
        return;
    m_shown = filterPublicEntries(ready->entries, m_search->text());
    const PublicLinkRights rights = effectiveRights(ready->metadata);
    const bool withMenu = !publicEntryMenuActions(rights).isEmpty();
    m_table->setColumnHidden(3, !withMenu);
    // Rows past the new count are dropped with their items. In the rows that stay, setItem()
    // deletes the old item as it puts in the new one, whereas the grid is emptied and filled
    // again.
    m_table->setRowCount(int(m_shown.size()));
    m_grid->clear();
    // Forgetting what was asked for is what lets a picture that could not be had be asked for
    // again after a new fill.
    m_askedPictures.clear();
    // The store learns which folder is shown before the loop below looks up pictures in it.
    if (m_pictures)
        m_pictures->showFolder(PublicThumbnailCache::keyOf(ready->token, ready->pathSegments.join(QLatin1Char('/'))));
    for (int index = 0; index < m_shown.size(); ++index) {
        const PublicFolderEntry& entry = m_shown.at(index);
        // A picture already decoded goes in straight away, so a refill does not fall back to the
        // glyph for it.
        const QIcon picture
            = m_pictures && showsPicture(entry, rights) ? m_pictures->cached(pictureKey(*ready, entry)) : QIcon();
        auto* name = publicFolderCell(displayName(entry.name));
        name->setIcon(picture.isNull() ? publicEntryIcon(entry, 28, this) : picture);
        m_table->setItem(index, 0, name);
        m_table->setItem(index, 1,
            publicFolderCell(entry.modifiedAt ? formatShortDateFr(*entry.modifiedAt) : kNoValue));
        // A folder shows "--" even when the listing gives it a size, and so does a file whose size
        // is unknown.
        m_table->setItem(index, 2,
            publicFolderCell(!entry.isFolder && entry.sizeBytes ? formatBytes(*entry.sizeBytes) : kNoValue));
        if (withMenu) {
            auto* more = new QToolButton(m_table);
            more->setObjectName(QStringLiteral("share-entry-actions"));
            more->setToolTip(QStringLiteral("Actions"));
            more->setAutoRaise(true);
            more->setFixedSize(32, 32);
            more->setIconSize(QSize(18, 18));
            more->setIcon(AppIcon::icon(AppIconGlyph::MoreVertical, 18, palette().color(QPalette::WindowText)));
            // Capturing the row number is enough, because a fill that changes what a row holds
            // also replaces its button.
            connect(more, &QToolButton::clicked, this, [this, more, index] { openRowMenu(index, more); });
            m_table->setCellWidget(index, 3, more);
        } else {
            // Setting items does not remove a cell widget. A button left from a listing that
            // allowed actions would otherwise stay in the row.
            m_table->removeCellWidget(index, 3);
        }
        auto* tile = new QListWidgetItem(picture.isNull() ? publicEntryIcon(entry, 48, this) : picture, displayName(entry.name));
        tile->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        tile->setToolTip(displayNameWrapping(entry.name));
        m_grid->addItem(tile);
    }
    if (m_shown.isEmpty()) {
        // An empty list has two causes, told apart by the search text: nothing in the folder, or
        // nothing that matches.
        m_empty->setText(m_search->text().isEmpty()
                ? QStringLiteral("Ce dossier est vide.")
                : QStringLiteral("Aucun resultat pour «\u00A0%1\u00A0»").arg(m_search->text()));
        m_content->setCurrentWidget(m_empty);
    } else {
        m_content->setCurrentWidget(m_gridMode ? static_cast<QWidget*>(m_grid) : m_table);
    }
    if (m_pictureRequests)
        m_pictureRequests->start();
}

// Serves two purposes: the key that opens the current entry, on the table and the grid, and the
// events of the lists and their viewports that change which rows are in sight.
bool PublicFolderView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_table || watched == m_grid) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // currentRow() is -1 when nothing is current, so the row is checked against m_shown before
        // use. Returning true below keeps the list from handling the same key again.
        const int row = watched == m_table ? m_table->currentRow() : m_grid->currentRow();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier
            && row >= 0 && row < m_shown.size()) {
            openEntry(m_shown.at(row));
            return true;
        }
    }
    // These events are noted and passed on; the lists still need them for their own layout.
    if (m_pictureRequests && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_pictureRequests->start();
    return QWidget::eventFilter(watched, event);
}

// Goes through the shown entries and asks for the pictures in or near sight that are neither
// decoded nor being decoded. Bytes that come back at once go straight to decoding; the others
// arrive later through pictureFetched().
void PublicFolderView::requestVisiblePictures()
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || !m_thumbnails || !m_pictures)
        return;
    QAbstractItemView* list = m_gridMode ? static_cast<QAbstractItemView*>(m_grid) : m_table;
    // Nothing is in sight while the view is hidden or the empty message is up. A later Show event
    // or a new fill starts the timer again.
    if (!list->isVisible() || m_content->currentWidget() != list)
        return;
    // What is in sight and half a screen on either side, so a short scroll finds its
    // pictures ready; never the whole of a large folder, which would push its first
    // pictures out of the cache as the last ones come in.
    const QRect sight = list->viewport()->rect();
    // With a viewport 600 high this covers from 300 above to 300 below, 1200 in all, or about 30
    // table rows of 40.
    const QRect wanted = sight.adjusted(0, -sight.height() / 2, 0, sight.height() / 2);
    const PublicLinkRights rights = effectiveRights(ready->metadata);
    for (int index = 0; index < m_shown.size(); ++index) {
        const PublicFolderEntry& entry = m_shown.at(index);
        if (!showsPicture(entry, rights))
            continue;
        // Both rectangles are in viewport coordinates, so a row scrolled off the top has a
        // negative position and can be compared directly with the wanted area.
        const QRect at = m_gridMode ? m_grid->visualItemRect(m_grid->item(index))
                                    : QRect(0, m_table->rowViewportPosition(index), sight.width(), m_table->rowHeight(index));
        if (!at.intersects(wanted))
            continue;
        const QString key = pictureKey(*ready, entry);
        if (!m_pictures->cached(key).isNull() || m_pictures->isDecoding(key))
            continue;
        // A picture the cache no longer holds since this listing asked for it could not be
        // had: scrolling back to it does not ask again, a new listing does.
        const QString path = publicEntryPath(ready->pathSegments, entry.name);
        if (m_askedPictures.contains(key) && !m_thumbnails->contains(PublicThumbnailCache::keyOf(ready->token, path)))
            continue;
        m_askedPictures.insert(key);
        const std::optional<QByteArray> bytes
            = m_thumbnails->request(ready->token, path, ready->sessionToken, entry.sizeBytes);
        if (bytes && !bytes->isEmpty())
            m_pictures->picture(key, *bytes);
    }
}

// The signal names a cached file, without its size and possibly from another folder. It is matched
// against the shown entries, and a key that fits none is dropped. The bytes are then read through
// request(), as in requestVisiblePictures(), and passed on for decoding under the key that
// includes the size.
void PublicFolderView::pictureFetched(const QString& cacheKey)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || !m_pictures)
        return;
    const PublicLinkRights rights = effectiveRights(ready->metadata);
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const PublicFolderEntry& entry : std::as_const(m_shown)) {
        if (!showsPicture(entry, rights)
            || PublicThumbnailCache::keyOf(ready->token, publicEntryPath(ready->pathSegments, entry.name)) != cacheKey)
            continue;
        const std::optional<QByteArray> bytes = m_thumbnails->request(
            ready->token, publicEntryPath(ready->pathSegments, entry.name), ready->sessionToken, entry.sizeBytes);
        if (bytes && !bytes->isEmpty())
            m_pictures->picture(pictureKey(*ready, entry), *bytes);
    }
}

// Last step of a thumbnail. The key includes the file's size, so a picture decoded for an earlier
// listing is not put on a file that has since changed size. Both lists get the icon, including the
// one not showing.
void PublicFolderView::showPicture(const QString& key)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || !m_pictures)
        return;
    const QIcon picture = m_pictures->cached(key);
    if (picture.isNull())
        return;
    // Only the row's icon changes: the listing keeps its scroll, selection and focus.
    for (int index = 0; index < m_shown.size(); ++index) {
        if (pictureKey(*ready, m_shown.at(index)) != key)
            continue;
        if (QTableWidgetItem* cell = m_table->item(index, 0))
            cell->setIcon(picture);
        if (QListWidgetItem* tile = m_grid->item(index))
            tile->setIcon(picture);
    }
}

QStringList PublicFolderView::menuActionsForRow(int row) const
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || row < 0 || row >= m_shown.size())
        return {};
    return publicEntryMenuActions(effectiveRights(ready->metadata));
}

// exec() runs an event loop of its own, so by the time it returns the cubit may have changed state
// and the lists may have been filled again. What is needed afterwards is therefore copied before
// the menu opens.
void PublicFolderView::openRowMenu(int row, const QToolButton* anchor)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || row < 0 || row >= m_shown.size())
        return;
    // The entry is kept, not its row: a new listing may come while the menu is open (an
    // upload ending) and put another entry in that row.
    const QStringList folder = ready->pathSegments;
    const PublicFolderEntry entry = m_shown.at(row);
    QMenu menu(this);
    for (const QString& action : menuActionsForRow(row))
        menu.addAction(action);
    const QPointer<PublicFolderView> alive(this);
    // The position, just under the button's lower left corner, is worked out before the menu
    // opens. The anchor must not be used after that: a refill replaces the row buttons.
    const QAction* chosen = menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    if (alive && chosen)
        runMenuActionOn(folder, entry, chosen->text());
}

// Runs an action on a row without opening a menu, through the same checks as a choice made in one.
// A row outside the list is ignored.
void PublicFolderView::runMenuAction(int row, const QString& action)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (ready && row >= 0 && row < m_shown.size())
        runMenuActionOn(ready->pathSegments, m_shown.at(row), action);
}

void PublicFolderView::runMenuActionOn(
    const QStringList& folder, const PublicFolderEntry& chosen, const QString& action)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    // In another folder the same name would be another file, so an action chosen before a
    // navigation is dropped.
    if (!ready || ready->pathSegments != folder)
        return;
    // The menu may have stayed open across a new listing: act only on what it still allows.
    if (!publicEntryMenuActions(effectiveRights(ready->metadata)).contains(action))
        return;
    // Looks in the whole listing and not in m_shown, so an entry hidden by a search typed
    // meanwhile is still found. Name and type must both match: a file "A" replaced by a folder "A"
    // counts as gone, and nothing happens.
    const auto found
        = std::find_if(ready->entries.cbegin(), ready->entries.cend(), [&chosen](const PublicFolderEntry& entry) {
              return entry.name == chosen.name && entry.isFolder == chosen.isFolder;
          });
    if (found == ready->entries.cend())
        return;
    // Taken from the current listing, so its size and date are up to date, and copied because the
    // iterator points into the cubit's state, which the next change may replace.
    const PublicFolderEntry entry = *found;
    if (action == kFolderMenuRename)
        fireAndForget(askRename(entry), QStringLiteral("renommage public"));
    else if (action == kFolderMenuMove)
        fireAndForget(askMove(entry), QStringLiteral("déplacement public"));
    else if (action == kFolderMenuDelete)
        fireAndForget(askDelete(entry), QStringLiteral("suppression publique"));
}

} // namespace korvane

#include "moc_public_folder_view.cpp"
