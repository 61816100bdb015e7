#include "features/files/presentation/files_list_view.h"

#include "design_system/support/click_echo_shield.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "features/files/application/displayed_items.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/file_list_columns.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_list_model.h"
#include "features/files/presentation/thumbnail_images.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/presentation/sortable_column_header.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <cmath>
#include <cstddef>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kTableHeaderHeight = 40;
// Rows put in order before the first paint, a few screens' worth; the others right after
// it, or before, when a row past them is asked for.
constexpr std::size_t kRowsOrderedAtOnce = 128;
constexpr int kTableRadius = 12;

// The raised, outlined surface of the table, with the header's band along its top.
class FilesTableSurface : public QWidget {
public:
    using QWidget::QWidget;

    void setTable(bool table)
    {
        m_table = table;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_table)
            return;
        const ColorScheme scheme = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(box, kTableRadius, kTableRadius);
        painter.fillPath(outline, DriveSurfaces::raised(scheme));
        painter.save();
        painter.setClipPath(outline);
        painter.fillRect(QRectF(0, 0, width(), kTableHeaderHeight + 1), scheme.surfaceContainerLow);
        painter.restore();
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }

private:
    bool m_table = true;
};

bool isRowNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

FilesListView::FilesListView(FilesSortCubit& sort, SelectionCubit& selection, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_sort(sort)
    , m_selection(selection)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_section = new QLabel(QStringLiteral("Fichiers"), this);
    m_section->setObjectName(QStringLiteral("filesSectionHeader"));
    m_section->setTextFormat(Qt::PlainText);
    m_section->setContentsMargins(16, 16, 16, 8);
    TextStyleBinding::bind(m_section, [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); });
    column->addWidget(m_section);

    // The holder's margins inset the surface: wider for the table than for compact rows.
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("filesTableHolder"));
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(0);
    auto* surface = new FilesTableSurface(holder);
    m_frame = surface;
    m_frame->setObjectName(QStringLiteral("filesTable"));
    m_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* inner = new QVBoxLayout(m_frame);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);

    m_header = new QWidget(m_frame);
    m_header->setObjectName(QStringLiteral("filesTableHeader"));
    m_header->setFixedHeight(kTableHeaderHeight);
    m_nameTitle = new SortableColumnHeader(QStringLiteral("Nom"), SortField::name, m_header);
    m_nameTitle->setObjectName(QStringLiteral("sortByName"));
    m_ownerTitle = new QLabel(QStringLiteral("Propriétaire"), m_header);
    m_ownerTitle->setObjectName(QStringLiteral("ownerTitle"));
    m_ownerTitle->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(m_ownerTitle, [](const AppTheme& theme) {
        return theme.text().labelSmall.withLetterSpacing(0.5).withWeight(500).withColor(
            DriveTextLevels::muted(theme.colors()));
    });
    m_dateTitle = new SortableColumnHeader(QStringLiteral("Dernière modif."), SortField::updatedAt, m_header);
    m_dateTitle->setObjectName(QStringLiteral("sortByDate"));
    m_sizeTitle = new SortableColumnHeader(QStringLiteral("Taille"), SortField::sizeBytes, m_header);
    m_sizeTitle->setObjectName(QStringLiteral("sortBySize"));
    for (SortableColumnHeader* title : { m_nameTitle, m_dateTitle, m_sizeTitle }) {
        connect(title, &QAbstractButton::clicked, this, [this, title] { m_sort.setField(title->field()); });
    }
    inner->addWidget(m_header);

    m_model = new FilesListModel(this);
    m_tile = new FileListTile(clock, this);
    m_tile->setSelection(&m_selection.state());
    m_rows = new QListView(m_frame);
    m_rows->setObjectName(QStringLiteral("filesRows"));
    markMainView(m_rows);
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(m_tile);
    m_rows->setUniformItemSizes(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_rows->verticalScrollBar()->setSingleStep(24);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setMouseTracking(true);
    m_rows->viewport()->setCursor(Qt::PointingHandCursor);
    m_rows->viewport()->setAutoFillBackground(false);
    m_rows->viewport()->setAcceptDrops(true);
    m_rows->installEventFilter(this);
    m_rows->viewport()->installEventFilter(this);
    inner->addWidget(m_rows);
    holderLayout->addWidget(m_frame);
    // The surface takes the height first, up to its rows' height; what is left stays
    // empty below it.
    column->addWidget(holder, 1);
    column->addStretch(0);

    connect(m_tile, &FileListTile::tapped, this,
        [this](int row, Qt::KeyboardModifiers modifiers) { onTapped(row, modifiers, true); });
    connect(m_tile, &FileListTile::selectionMarkTapped, this, &FilesListView::onSelectionMarkTapped);
    connect(m_tile, &FileListTile::shareRequested, this, [this](int row) {
        if (row >= 0 && row < m_model->rowCount())
            Q_EMIT shareRequested(m_model->itemAt(row));
    });
    connect(m_tile, &FileListTile::contextMenuRequested, this, [this](int row, const QPoint& position) {
        if (row >= 0 && row < m_model->rowCount())
            Q_EMIT contextMenuRequested(m_model->itemAt(row), position);
    });
    connect(m_rows->verticalScrollBar(), &QScrollBar::valueChanged, this, &FilesListView::placeRenameField);
    connect(m_rows->verticalScrollBar(), &QScrollBar::valueChanged, this, &FilesListView::syncThumbnails);
    connect(&m_sort, &StateHolderBase::stateChanged, this, &FilesListView::rebuildRows);
    connect(&m_selection, &StateHolderBase::stateChanged, this, [this] {
        m_tile->setSelection(&m_selection.state());
        m_rows->viewport()->update();
    });
    refreshTheme();
    applyLayout();
}

void FilesListView::setFolder(const QList<DriveItem>& items, bool atRoot)
{
    if (atRoot != m_atRoot) {
        m_atRoot = atRoot;
        applyLayout();
    }
    if (items == m_items)
        return;
    m_items = items;
    rebuildRows();
}

void FilesListView::setFilter(const FileFilterEngine& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuildRows();
}

void FilesListView::setPinned(const QSet<QString>& pinnedIds)
{
    m_tile->setPinned(pinnedIds);
    m_rows->viewport()->update();
}

void FilesListView::setThumbnails(ThumbnailLoader* loader)
{
    m_loader = loader;
    if (loader && !m_images) {
        m_images = new ThumbnailImages(this);
        connect(m_images, &ThumbnailImages::decoded, m_rows->viewport(), qOverload<>(&QWidget::update));
        m_tile->setThumbnailSource([this](const DriveItem& item, int side) {
            FileListTile::Thumbnail thumbnail;
            const auto found = m_thumbnails.constFind(item.id);
            if (found == m_thumbnails.constEnd())
                return thumbnail;
            thumbnail.state = &(*found)->state();
            if (thumbnail.state->bytes && !thumbnail.state->bytes->isEmpty()) {
                const qreal ratio = m_rows->viewport()->devicePixelRatioF();
                const QSize pixels(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
                thumbnail.image = m_images->image((*found)->cacheKey(), *thumbnail.state->bytes, pixels,
                    thumbnail_rules::isDocument(item) ? ThumbnailImages::Fit::Contain : ThumbnailImages::Fit::Cover,
                    thumbnail_rules::isSvg(item));
            }
            return thumbnail;
        });
    }
    syncThumbnails();
}

// Compact rows show pictures: thumbnails exist for the file rows on screen and 800 px
// beyond, and are released with them, which also stops their retries. Table rows show
// type icons and keep none.
void FilesListView::syncThumbnails()
{
    if (!m_loader || m_table || !isVisible()) {
        m_thumbnails.clear();
        return;
    }
    const int rowHeight = FileListTile::kCompactRowHeight + FileListTile::kCompactRowGap;
    const int top = m_rows->verticalScrollBar()->value() - kThumbnailLookAhead;
    const int bottom = m_rows->verticalScrollBar()->value() + m_rows->viewport()->height() + kThumbnailLookAhead;
    QSet<QString> wanted;
    for (int row = qMax(0, top / rowHeight); row < m_model->rowCount() && row * rowHeight <= bottom; ++row) {
        const DriveItem& item = m_model->itemAt(row);
        if (item.isFolder())
            continue;
        wanted.insert(item.id);
        if (const auto found = m_thumbnails.constFind(item.id); found != m_thumbnails.constEnd()) {
            (*found)->update(item, FileListColumns::kLeadSide, PreviewSize::small);
            continue;
        }
        std::shared_ptr<ThumbnailRequest> request
            = m_loader->request(item, FileListColumns::kLeadSide, PreviewSize::small);
        connect(request.get(), &ThumbnailRequest::changed, m_rows->viewport(), qOverload<>(&QWidget::update));
        m_thumbnails.insert(item.id, std::move(request));
    }
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
        if (wanted.contains(it.key()))
            ++it;
        else
            it = m_thumbnails.erase(it);
    }
}

void FilesListView::setShareOffered(bool offered)
{
    m_tile->setShareOffered(offered);
    m_rows->viewport()->update();
}

void FilesListView::setOwnerLabel(const std::optional<QString>& label)
{
    FileListTile::Layout layout = m_tile->layout();
    if (layout.ownerLabel == label)
        return;
    layout.ownerLabel = label;
    m_tile->setLayout(layout);
    m_rows->viewport()->update();
}

std::optional<DriveItem> FilesListView::itemAtGlobalPosition(const QPoint& globalPosition) const
{
    if (!m_rows->isVisible())
        return std::nullopt;
    const QPoint local = m_rows->viewport()->mapFromGlobal(globalPosition);
    const QModelIndex index = m_rows->indexAt(local);
    if (!index.isValid() || index.row() >= m_model->rowCount() || !m_rows->visualRect(index).contains(local))
        return std::nullopt;
    return m_model->itemAt(index.row());
}

std::optional<QString> FilesListView::topItemId() const
{
    const QModelIndex index = m_rows->indexAt(QPoint(1, 1));
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->itemAt(index.row()).id;
}

std::optional<QString> FilesListView::currentItemId() const
{
    const QModelIndex index = m_rows->currentIndex();
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->itemAt(index.row()).id;
}

void FilesListView::showPlace(const std::optional<QString>& topItemId, const std::optional<QString>& currentItemId)
{
    int topRow = -1;
    int currentRow = -1;
    for (int row = 0; row < m_model->rowCount() && (topRow < 0 || currentRow < 0); ++row) {
        const QString& id = m_model->itemAt(row).id;
        if (topItemId && id == *topItemId)
            topRow = row;
        if (currentItemId && id == *currentItemId)
            currentRow = row;
    }
    if (topRow >= 0)
        m_rows->scrollTo(m_model->index(topRow), QAbstractItemView::PositionAtTop);
    // The selection is the browser's, not the view's: only the current row moves.
    m_rows->selectionModel()->setCurrentIndex(
        currentRow >= 0 ? m_model->index(currentRow) : QModelIndex(), QItemSelectionModel::NoUpdate);
    m_anchor = currentRow >= 0 ? currentItemId : std::nullopt;
    if (currentRow >= 0)
        m_rows->scrollTo(m_model->index(currentRow), QAbstractItemView::EnsureVisible);
}

QWidget* FilesListView::rowsView() const
{
    return m_rows;
}

const QList<DriveItem>& FilesListView::displayedItems() const
{
    return m_model->items();
}

// The keyboard's row stays on its item when the rows are rebuilt (a sort, a refresh);
// when that item left the folder (deleted, moved away) it goes to the row that took its
// place, so that the keys go on from there rather than from the top.
void FilesListView::keepCurrentRow(const std::optional<DriveItem>& previous, int previousRow)
{
    if (!previous || m_model->rowCount() == 0)
        return;
    int row = m_model->rowOf(previous->id);
    const bool sameFolder = m_model->itemAt(0).parentId == previous->parentId;
    if (row < 0 && sameFolder)
        row = std::min(previousRow, m_model->rowCount() - 1);
    if (row >= 0)
        m_rows->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
}

void FilesListView::rebuildRows()
{
    const FilesSortState sort = m_sort.state();
    for (SortableColumnHeader* title : { m_nameTitle, m_dateTitle, m_sizeTitle })
        title->setSortState(sort);
    const QModelIndex before = m_rows->currentIndex();
    const std::optional<DriveItem> current = before.isValid() && before.row() < m_model->rowCount()
        ? std::optional(m_model->itemAt(before.row()))
        : std::nullopt;
    m_model->setRows(m_items, DisplayedOrder(m_items, sort, m_filter, kRowsOrderedAtOnce));
    keepCurrentRow(current, before.row());
    // Nothing left after the filter: an empty area, without the table.
    m_frame->parentWidget()->setVisible(m_model->rowCount() > 0);
    m_section->setVisible(!m_atRoot && m_model->rowCount() > 0);
    fitHeights();
    placeRenameField();
    syncThumbnails();
}

void FilesListView::applyLayout()
{
    const int available = width();
    const bool table = available >= kTableMinWidth;
    FileListTile::Layout layout = m_tile->layout();
    layout.table = table;
    // Compact rows show the size and date in their second line.
    layout.showSizeColumn = !table || available >= kSizeColumnMinWidth;
    layout.showOwnerColumn = table && available >= kOwnerColumnMinWidth;
    const bool changed = table != m_table || layout.showSizeColumn != m_tile->layout().showSizeColumn
        || layout.showOwnerColumn != m_tile->layout().showOwnerColumn;
    m_table = table;
    m_tile->setLayout(layout);
    static_cast<FilesTableSurface*>(m_frame)->setTable(table);
    m_header->setVisible(table);
    if (table)
        m_frame->parentWidget()->layout()->setContentsMargins(16, 8, 16, 16);
    else
        m_frame->parentWidget()->layout()->setContentsMargins(12, 8, 12, 8);
    m_frame->layout()->setContentsMargins(table ? 1 : 0, table ? 1 : 0, table ? 1 : 0, table ? 1 : 0);
    m_section->setVisible(!m_atRoot && m_model->rowCount() > 0);
    m_ownerTitle->setVisible(layout.showOwnerColumn);
    m_sizeTitle->setVisible(layout.showSizeColumn);
    if (changed) {
        // Row heights differ between the layouts: the reset drops the view's measure of
        // its rows and asks for a new layout, done before its next paint. Laying out
        // every row here as well would do it twice when the view is shown at a new size.
        m_rows->reset();
        if (m_rows->isVisible())
            m_rows->doItemsLayout();
    }
    placeHeaderTitles();
    fitHeights();
    syncThumbnails();
    m_rows->viewport()->update();
}

void FilesListView::placeHeaderTitles()
{
    if (!m_table)
        return;
    const FileListTile::Layout& layout = m_tile->layout();
    const FileListColumns columns
        = FileListColumns::compute(m_rows->viewport()->width(), layout.showOwnerColumn, layout.showSizeColumn);
    const auto place = [](QWidget* title, int left, int width) {
        // Measured once: a title's hint measures its text in its font.
        const QSize hint = title->sizeHint();
        const int w = qMin(width, hint.width());
        title->setGeometry(left - 2, (kTableHeaderHeight - hint.height()) / 2, qMax(0, w), hint.height());
    };
    place(m_nameTitle, columns.nameLeft, columns.nameWidth);
    if (layout.showOwnerColumn)
        place(m_ownerTitle, columns.ownerLeft + 2, columns.ownerWidth);
    place(m_dateTitle, columns.dateLeft, columns.dateWidth);
    if (layout.showSizeColumn)
        place(m_sizeTitle, columns.sizeLeft, columns.sizeWidth);
}

void FilesListView::fitHeights()
{
    // The surface is as tall as its rows, and scrolls once they outgrow the page.
    const int rowHeight
        = m_table ? FileListTile::kTableRowHeight : FileListTile::kCompactRowHeight + FileListTile::kCompactRowGap;
    const qint64 content = qint64(m_model->rowCount()) * rowHeight + 2;
    m_rows->setMaximumHeight(int(qMin<qint64>(content, QWIDGETSIZE_MAX)));
    // Capped as well, so a short folder leaves the height below the surface empty instead
    // of spreading it between the header and the rows.
    const QMargins frame = m_frame->layout()->contentsMargins();
    const QMargins holder = m_frame->parentWidget()->layout()->contentsMargins();
    const qint64 surface = content + (m_table ? kTableHeaderHeight : 0) + frame.top() + frame.bottom();
    m_frame->setMaximumHeight(int(qMin<qint64>(surface, QWIDGETSIZE_MAX)));
    m_frame->parentWidget()->setMaximumHeight(
        int(qMin<qint64>(surface + holder.top() + holder.bottom(), QWIDGETSIZE_MAX)));
}

void FilesListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void FilesListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeRenameField();
    syncThumbnails();
}

void FilesListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    syncThumbnails();
}

void FilesListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshTheme();
}

void FilesListView::refreshTheme()
{
    m_tile->setTheme(AppTheme::of(this));
    m_rows->viewport()->update();
}

bool FilesListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rows->viewport() && handleDrag(event))
        return true;
    if (watched == m_rows->viewport() && event->type() == QEvent::Paint && !m_model->isOrderWhole()
        && !m_orderPending) {
        // Once the screen is painted, the rows past it are put in order, before the user
        // scrolls to them.
        m_orderPending = true;
        QTimer::singleShot(0, this, [this] {
            m_orderPending = false;
            m_model->completeOrder();
        });
    }
    if (watched == m_rows->viewport() && event->type() == QEvent::Resize) {
        placeHeaderTitles();
        placeRenameField();
    }
    if (watched == m_rows && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_rows->currentIndex();
        // Enter activates the keyboard's row as a click on it would.
        if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            onTapped(current.row(), key->modifiers(), false);
            return true;
        }
        // Tab and Shift+Tab go from row to row; past the last (or the first) row they
        // leave the list as usual.
        const bool plainTab = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plainTab && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_model->rowCount() > 0) {
            const int step = key->key() == Qt::Key_Tab ? 1 : -1;
            const int target = current.isValid() ? current.row() + step : (step > 0 ? 0 : -1);
            if (target >= 0 && target < m_model->rowCount()) {
                window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
                m_rows->setCurrentIndex(m_model->index(target));
                return true;
            }
        }
        // The menu key and Maj+F10 open the menu of the row the keyboard is on, below it.
        const bool menuKey = key->key() == Qt::Key_Menu
            || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (current.isValid() && menuKey) {
            const QRect row = m_rows->visualRect(current);
            Q_EMIT contextMenuRequested(
                m_model->itemAt(current.row()), m_rows->viewport()->mapToGlobal(row.bottomLeft()));
            return true;
        }
        if (current.isValid() && key->key() == Qt::Key_Space) {
            onSelectionMarkTapped(current.row());
            return true;
        }
        if (isRowNavigationKey(key->key())) {
            // The rows draw their focus ring only for a keyboard focus: moving through
            // them with the arrows is one, even when a click gave them the focus.
            window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
            if (!current.isValid() && m_model->rowCount() > 0) {
                m_rows->setCurrentIndex(m_model->index(0));
                return true;
            }
            if (current.isValid() && key->modifiers() == Qt::ShiftModifier) {
                extendSelectionTo(rowAfterKey(current.row(), key->key()));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shift adds the range from the anchor (which stays); Control, Meta or a selection in
// progress toggles; a plain click opens. The anchor then becomes the clicked item.
void FilesListView::onTapped(int row, Qt::KeyboardModifiers modifiers, bool byPointer)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const DriveItem item = m_model->itemAt(row);
    m_rows->setCurrentIndex(m_model->index(row));
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        m_selection.selectRange(m_anchor.value_or(item.id), item.id, m_model->items());
        return;
    }
    m_anchor = item.id;
    if (modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier) || m_selection.count() > 0) {
        m_selection.toggle(item);
        return;
    }
    // The second click of a double click would land on the row now under the pointer
    // in the folder just opened, and open that one too.
    if (byPointer) {
        const QRect clicked = m_rows->visualRect(m_model->index(row));
        new ClickEchoShield(this, QRect(m_rows->viewport()->mapToGlobal(clicked.topLeft()), clicked.size()));
    }
    Q_EMIT openRequested(item);
}

int FilesListView::rowAfterKey(int row, int key) const
{
    const int last = m_model->rowCount() - 1;
    const int rowHeight = std::max(1, m_rows->visualRect(m_model->index(row)).height());
    const int page = std::max(1, m_rows->viewport()->height() / rowHeight);
    switch (key) {
    case Qt::Key_Up:
        return std::max(0, row - 1);
    case Qt::Key_Down:
        return std::min(last, row + 1);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    case Qt::Key_PageUp:
        return std::max(0, row - page);
    case Qt::Key_PageDown:
        return std::min(last, row + page);
    default:
        return row;
    }
}

// Shift with a moving key adds the rows from the anchor to the new current row, as
// Shift+click does and as the grid does; the anchor is the row the keyboard left when
// no click set one.
void FilesListView::extendSelectionTo(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex current = m_rows->currentIndex();
    if (!m_anchor && current.isValid())
        m_anchor = m_model->itemAt(current.row()).id;
    const DriveItem item = m_model->itemAt(row);
    m_rows->setCurrentIndex(m_model->index(row));
    m_rows->scrollTo(m_model->index(row));
    m_selection.selectRange(m_anchor.value_or(item.id), item.id, m_model->items());
}

void FilesListView::onSelectionMarkTapped(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_selection.toggle(m_model->itemAt(row));
}

} // namespace korvane

#include "moc_files_list_view.cpp"
