/*
 * Draws a folder as a scrolling grid of painted cards, with real widgets only for the view toggle
 * and the rename field. New items or a new filter go through rebuild(), which fills m_shown with
 * folders before files, then relayout(), which computes m_layout, the scroll range, the overlays
 * and the thumbnail requests. Cells refer to m_shown by index, so the two must change together.
 * Pins and selection alter only how cards are painted and need no new layout. While hidden the
 * view skips this work, and showEvent() catches up.
 */
#include "features/files/presentation/files_grid_view.h"

#include "core/common/fire_and_forget.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "features/files/application/grid_columns.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/presentation/card_transitions.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/inline_rename_field.h"
#include "features/files/presentation/section_view_toggle.h"
#include "features/files/presentation/thumbnail_images.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane {

FilesGridView::FilesGridView(
    SelectionCubit& selection, ViewModeCubit& viewMode, ThumbnailLoader* thumbnails, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_selection(selection)
    , m_viewMode(viewMode)
    , m_loader(thumbnails)
    , m_images(new ThumbnailImages(this))
    , m_transitions(new CardTransitions(this))
    , m_toggle(new SectionViewToggle(viewMode, viewport()))
{
    setObjectName(QStringLiteral("filesGridView"));
    markMainView(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    // Without tracking, move events arrive only while a button is held, too late for hover
    // effects.
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    m_toggle->hide();
    connect(&m_longPress, &PressAndHold::held, this, &FilesGridView::onLongPress);
    // QWidget::update is overloaded; qOverload<>() picks the version without arguments.
    connect(m_transitions, &CardTransitions::frame, viewport(), qOverload<>(&QWidget::update));
    // The selection flags are an input to the card geometry, so an open rename field may have to
    // follow its name area.
    connect(&m_selection, &StateHolderBase::stateChanged, this, [this] {
        placeOverlays();
        viewport()->update();
    });
    connect(m_images, &ThumbnailImages::decoded, viewport(), qOverload<>(&QWidget::update));
}

FilesGridView::~FilesGridView()
{
    // Requests go before the images they would ask to decode.
    m_thumbnails.clear();
}

void FilesGridView::setFolder(const QList<DriveItem>& items, bool atRoot)
{
    if (items == m_items && atRoot == m_atRoot)
        return;
    // A change of the root flag alone needs a new layout but no new thumbnail statuses.
    const bool itemsChanged = items != m_items;
    m_items = items;
    m_atRoot = atRoot;
    if (itemsChanged)
        m_preloadDue = true;
    if (isVisible())
        preloadStatuses();
    rebuild();
}

// Works from m_items, not the filtered list, so a filter change asks for nothing more. The due
// flag is cleared before the request, which keeps showEvent() from repeating it for the same
// items.
void FilesGridView::preloadStatuses()
{
    if (!m_preloadDue || !m_loader)
        return;
    m_preloadDue = false;
    QList<DriveItem> files;
    for (const DriveItem& item : m_items) {
        if (!item.isFolder())
            files.append(item);
    }
    if (!files.isEmpty())
        fireAndForget(m_loader->preloadThumbnailStatuses(files), QStringLiteral("etats d'apercu"));
}

void FilesGridView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Qt already reports the widget as visible during this event, so rebuild() passes its
    // visibility check.
    preloadStatuses();
    rebuild();
}

// A hidden grid (the list is shown) holds no cards and no thumbnails, and fetches
// nothing: a folder of thousands of items is laid out once, when the grid is shown.
// The scroll position stays, so that the grid comes back where it was.
void FilesGridView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    m_thumbnails.clear();
    m_transitions->reset();
    // Layout and shown items are dropped together, as cells index into m_shown. The current card
    // and the selection anchor are kept, and rebuild() checks them against the items then present.
    m_layout = FilesGridLayout();
    m_shown.clear();
    m_hovered.reset();
    m_toggle->hide();
}

void FilesGridView::setFilter(const FileFilterEngine& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

void FilesGridView::setPinned(const QSet<QString>& pinnedIds)
{
    if (pinnedIds == m_pinned)
        return;
    // Pins do not move cards, so a repaint is enough.
    m_pinned = pinnedIds;
    viewport()->update();
}

void FilesGridView::setShareOffered(bool offered)
{
    m_shareOffered = offered;
    viewport()->update();
}

void FilesGridView::setRenamingItemId(const std::optional<QString>& itemId)
{
    if (itemId == m_renamingId)
        return;
    m_renamingId = itemId;
    // The old field was made for another item, so it is dropped and placeOverlays() makes a new
    // one if needed. Deletion is deferred because this call can come from inside a signal of the
    // field itself.
    if (m_renameField) {
        m_renameField->hide();
        m_renameField->deleteLater();
        m_renameField = nullptr;
    }
    placeOverlays();
}

InlineRenameField* FilesGridView::renameField() const
{
    return m_renameField;
}

QStringList FilesGridView::sectionTitles() const
{
    // Read from the items, not from the cards: the page asks before the grid is shown.
    if (m_atRoot)
        return {};
    bool folders = false;
    bool files = false;
    for (const DriveItem& item : m_items) {
        // The same test as in rebuild(), so the titles match the sections that the layout will
        // have, in the same order.
        if (!m_filter.isEmpty() && !m_filter.matches(item))
            continue;
        (item.isFolder() ? folders : files) = true;
        if (folders && files)
            break;
    }
    QStringList titles;
    if (folders)
        titles.append(QStringLiteral("Dossiers"));
    if (files)
        titles.append(QStringLiteral("Fichiers"));
    return titles;
}

std::optional<QString> FilesGridView::topItemId() const
{
    const int top = verticalScrollBar()->value();
    for (const Cell& cell : m_layout.cells) {
        // Cells run from top to bottom, so the first one that reaches the scroll position is the
        // left card of the top row, even when that row is partly scrolled away. A hidden grid has
        // no cells and gives nothing.
        if (cell.rect.bottom() >= top)
            return m_shown.at(cell.index).id;
    }
    return std::nullopt;
}

void FilesGridView::showPlace(const std::optional<QString>& topItemId, const std::optional<QString>& currentItemId)
{
    // There are no cells to scroll to yet; rebuild() applies the place once the grid is shown. A
    // later call replaces the one waiting.
    if (!isVisible()) {
        m_pendingPlace = Place { topItemId, currentItemId };
        return;
    }
    // The offset leaves one gap above the card, and the scroll bar clamps the value to its range.
    if (const Cell* top = topItemId ? cellOf(*topItemId) : nullptr)
        verticalScrollBar()->setValue(top->rect.top() - kSpacing);
    // An item that is filtered out or gone leaves no current card. Making it visible comes after
    // the scroll to the top item, so the current card wins if both cannot be met.
    const Cell* current = currentItemId ? cellOf(*currentItemId) : nullptr;
    m_current = current ? currentItemId : std::nullopt;
    // Shift then extends the selection from there, as it would in the other view.
    m_anchor = m_current;
    if (current)
        ensureVisible(*current);
    viewport()->update();
}

void FilesGridView::rebuild()
{
    // Built again when shown.
    if (!isVisible())
        return;
    // Splitting into two lists puts folders first, as FilesGridLayout::of() requires, and keeps
    // the given order within each group.
    QList<DriveItem> folders;
    QList<DriveItem> files;
    for (const DriveItem& item : m_items) {
        if (!m_filter.isEmpty() && !m_filter.matches(item))
            continue;
        (item.isFolder() ? folders : files).append(item);
    }
    // The current card's place, for when its item has left the folder.
    qsizetype previousIndex = -1;
    std::optional<QString> previousParent;
    // Must run before m_shown is replaced, as the old position and parent are read from it.
    for (qsizetype i = 0; m_current && i < m_shown.size(); ++i) {
        if (m_shown.at(i).id == *m_current) {
            previousIndex = i;
            previousParent = m_shown.at(i).parentId;
        }
    }
    m_shown = folders + files;
    if (m_anchor
        && std::none_of(m_shown.cbegin(), m_shown.cend(), [this](const DriveItem& i) { return i.id == *m_anchor; }))
        m_anchor.reset();
    if (m_current
        && std::none_of(m_shown.cbegin(), m_shown.cend(), [this](const DriveItem& i) { return i.id == *m_current; })) {
        m_current.reset();
        // Deleted or moved away: the card that took its place in the same folder becomes
        // current, so that the keys go on from there rather than from the first card.
        if (previousIndex >= 0 && !m_shown.isEmpty() && m_shown.first().parentId == previousParent)
            m_current = m_shown.at(std::min(previousIndex, m_shown.size() - 1)).id;
    }
    relayout();
    // Comes after relayout(), since showPlace() needs the new cells and scroll range. The exchange
    // empties the request first, so it is applied once.
    if (m_pendingPlace) {
        const Place place = *std::exchange(m_pendingPlace, std::nullopt);
        showPlace(place.topItemId, place.currentItemId);
    }
}

void FilesGridView::relayout()
{
    if (!isVisible())
        return;
    const QWidget* top = window();
    // The column count follows the window's width and the card width the viewport's, so a panel
    // opening beside the grid narrows the cards without changing their number per row.
    m_columns = computeGridColumns(top ? top->width() : width());
    m_layout = FilesGridLayout::of(m_shown, m_atRoot, m_columns, viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content of 1500 in a viewport of 600 gives a range of 0 to 900. Narrowing the range can move
    // the scroll value and call scrollContentsBy(), so m_layout must already be the new one.
    verticalScrollBar()->setRange(0, std::max(0, m_layout.contentHeight - viewport()->height()));
    placeOverlays();
    syncThumbnails();
    viewport()->update();
}

QRect FilesGridView::toViewport(const QRect& content) const
{
    // Cells are stored in content coordinates; painting and child widgets need this shift by the
    // scroll value.
    return content.translated(0, -verticalScrollBar()->value());
}

// Child widgets do not move with the painted content, so this runs after each scroll, layout or
// selection change.
void FilesGridView::placeOverlays()
{
    const auto toggleSection = std::find_if(m_layout.sections.cbegin(), m_layout.sections.cend(),
        [](const Section& section) { return section.carriesToggle; });
    // At the root, or with no files shown, no section carries the toggle.
    if (toggleSection == m_layout.sections.cend()) {
        m_toggle->hide();
    } else {
        const QRect header = toViewport(toggleSection->rect);
        const QSize hint = m_toggle->sizeHint();
        m_toggle->setGeometry(header.right() - kMargin - hint.width(),
            header.top() + (header.height() - hint.height()) / 2 + 4, hint.width(), hint.height());
        m_toggle->show();
    }
    if (!m_renamingId)
        return;
    // Only the view on screen edits the name: a field in the hidden one would take the
    // focus from the shown one's, which then gives up.
    if (!isVisible()) {
        if (m_renameField)
            m_renameField->hide();
        return;
    }
    const Cell* cell = cellOf(*m_renamingId);
    // The item may be filtered out. The field is hidden, not deleted, so it can be shown again
    // when its card returns.
    if (!cell) {
        if (m_renameField)
            m_renameField->hide();
        return;
    }
    const DriveItem item = m_shown.at(cell->index);
    if (!m_renameField) {
        m_renameField = new InlineRenameField(item.name, viewport());
        // The lambda keeps the item as it was when the field was created, so a folder refresh does
        // not change what is submitted.
        connect(m_renameField, &InlineRenameField::submitted, this,
            [this, item](const QString& name) { Q_EMIT renameSubmitted(item, name); });
        connect(m_renameField, &InlineRenameField::cancelled, this, [this] { Q_EMIT renameCancelled(); });
    }
    // The same geometry call as in paintEvent(), so the field lies over the painted name.
    const ItemCard::Geometry geometry
        = ItemCard::geometry(QRectF(toViewport(cell->rect)), cell->density, flagsFor(item));
    const QRect name = geometry.name.toAlignedRect();
    const int height = m_renameField->sizeHint().height();
    // A card's name area is narrow: the field grows to show the whole name, up to the
    // view's width, and moves left when it would pass the right edge.
    const int room = std::max(80, viewport()->width() - 2 * kMargin);
    // In a viewport of 300 the room is 276. A name area of 100 and a preferred width of 180 give
    // 180; a name starting at 200 then moves the field left to min(196, 300 - 12 - 180) = 108.
    const int width = std::min(room, std::max({ 80, name.width() + 8, m_renameField->preferredWidth() }));
    const int left = std::max(kMargin, std::min(name.left() - 4, viewport()->width() - kMargin - width));
    m_renameField->setGeometry(left, name.center().y() - 15, width, height);
    m_renameField->show();
    // Keeps the field above the toggle, which shares the viewport as parent.
    m_renameField->raise();
}

// Thumbnails exist for the file cards on screen and within the look-ahead band; the
// others are released, which also stops their retries.
void FilesGridView::syncThumbnails()
{
    if (!m_loader || !isVisible()) {
        m_thumbnails.clear();
        return;
    }
    const int top = verticalScrollBar()->value() - kLookAhead;
    const int bottom = verticalScrollBar()->value() + viewport()->height() + kLookAhead;
    QSet<QString> wanted;
    for (const Cell& cell : m_layout.cells) {
        // Cards wholly outside the band stay out of `wanted`, and the last loop releases their
        // requests.
        if (cell.rect.bottom() < top || cell.rect.top() > bottom)
            continue;
        const DriveItem& item = m_shown.at(cell.index);
        if (item.isFolder())
            continue;
        wanted.insert(item.id);
        const int side = ItemCard::thumbnailSide(QRectF(cell.rect), cell.density);
        // A live request is updated in place, so its state survives a new item version or card
        // size.
        if (const auto found = m_thumbnails.constFind(item.id); found != m_thumbnails.constEnd()) {
            (*found)->update(item, side, PreviewSize::small);
            continue;
        }
        std::shared_ptr<ThumbnailRequest> request = m_loader->request(item, side, PreviewSize::small);
        connect(request.get(), &ThumbnailRequest::changed, viewport(), qOverload<>(&QWidget::update));
        m_thumbnails.insert(item.id, std::move(request));
    }
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();) {
        if (wanted.contains(it.key()))
            ++it;
        else
            it = m_thumbnails.erase(it);
    }
}

// The pointer refers into m_layout and must not be kept past the next relayout(). Gaps and section
// headers give null.
const FilesGridView::Cell* FilesGridView::cellAt(const QPoint& viewportPosition) const
{
    const QPoint content = viewportPosition + QPoint(0, verticalScrollBar()->value());
    for (const Cell& cell : m_layout.cells) {
        if (cell.rect.contains(content))
            return &cell;
    }
    return nullptr;
}

const FilesGridView::Cell* FilesGridView::cellOf(const QString& itemId) const
{
    for (const Cell& cell : m_layout.cells) {
        if (m_shown.at(cell.index).id == itemId)
            return &cell;
    }
    return nullptr;
}

QRect FilesGridView::cardRect(const QString& itemId) const
{
    // A filtered-out item, or a hidden grid, gives an empty rectangle; a card scrolled out of view
    // gives one outside the viewport.
    const Cell* cell = cellOf(itemId);
    return cell ? toViewport(cell->rect) : QRect();
}

std::optional<DriveItem> FilesGridView::itemAt(const QPoint& viewportPosition) const
{
    const Cell* cell = cellAt(viewportPosition);
    if (!cell)
        return std::nullopt;
    // Returned as a copy, which stays valid after the grid is rebuilt.
    return m_shown.at(cell->index);
}

ItemCard::Flags FilesGridView::flagsFor(const DriveItem& item) const
{
    ItemCard::Flags flags;
    flags.selected = m_selection.contains(item.id);
    // Set on all cards once anything is selected, not just on the selected ones.
    flags.selectionInProgress = m_selection.count() > 0;
    flags.hovered = m_hovered == item.id;
    flags.pinned = m_pinned.contains(item.id);
    flags.dragged = m_dragging == item.id;
    flags.dropTarget = m_dropTarget == item.id;
    flags.shareOffered = m_shareOffered;
    flags.syncBadge = FileListTile::syncBadgeStateFor(item).has_value();
    flags.shared = item.shared;
    // An empty m_current equals no id. The current card looks focused only while the view has the
    // keyboard focus.
    flags.focused = m_current == item.id && hasFocus();
    return flags;
}

void FilesGridView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    // Visibility is tested in content coordinates, and rectangles are moved to the viewport only
    // for what is drawn.
    const QRect visible(0, offset, viewport()->width(), viewport()->height());
    const TextStyle header = DriveTypography::sectionHeader(theme);
    for (const Section& section : m_layout.sections) {
        if (!section.rect.intersects(visible))
            continue;
        painter.setFont(header.font);
        painter.setPen(header.color.isValid() ? header.color : colors.onSurface);
        painter.drawText(
            toViewport(section.rect).adjusted(16, 16, -16, -8), Qt::AlignLeft | Qt::AlignVCenter, section.title);
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    m_transitions->beginPaint();
    for (const Cell& cell : m_layout.cells) {
        if (!cell.rect.intersects(visible))
            continue;
        const DriveItem& item = m_shown.at(cell.index);
        const ItemCard::Flags flags = flagsFor(item);
        const QRectF rect(toViewport(cell.rect));
        const ItemCard::Geometry geometry = ItemCard::geometry(rect, cell.density, flags);
        // Both stay null for a card without a request, and the image also while no bytes have
        // arrived.
        const ThumbnailState* state = nullptr;
        const QImage* image = nullptr;
        if (const auto found = m_thumbnails.constFind(item.id); found != m_thumbnails.constEnd()) {
            state = &(*found)->state();
            if (state->bytes && !state->bytes->isEmpty()) {
                const int side = ItemCard::thumbnailSide(rect, cell.density);
                // Device pixels, rounded up so that the image is not smaller than its area: a side
                // of 101 at a ratio of 1.5 asks for 152.
                const QSize pixels(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
                const bool document = thumbnail_rules::isDocument(item);
                image = m_images->image((*found)->cacheKey(), *state->bytes, pixels,
                    document ? ThumbnailImages::Fit::Contain : ThumbnailImages::Fit::Cover,
                    thumbnail_rules::isSvg(item));
            }
        }
        // Looks are tracked by item id, not by cell, so they follow a card to a new position. Each
        // lookup must fall between beginPaint() and endPaint().
        const ItemCard::Look look = m_transitions->look(item.id, ItemCard::restingLook(flags));
        ItemCard::paint(painter, item, geometry, cell.density, flags, state, image, colors, theme.text(), look);
    }
    m_transitions->endPaint();
}

void FilesGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width changes the card sizes and a new height the scroll range, so both need the full
    // layout.
    relayout();
}

void FilesGridView::scrollContentsBy(int, int)
{
    // The scroll deltas are ignored because positions are computed again from the scroll value.
    placeOverlays();
    syncThumbnails();
    viewport()->update();
}

void FilesGridView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Colours are read from the theme during painting, so a repaint picks up the new ones.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
}

} // namespace korvane

#include "moc_files_grid_view.cpp"
