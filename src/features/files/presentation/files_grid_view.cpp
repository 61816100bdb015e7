#include "features/files/presentation/files_grid_view.h"

#include "core/common/fire_and_forget.h"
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
#include "features/files/presentation/item_drag.h"
#include "features/files/presentation/section_view_toggle.h"
#include "features/files/presentation/thumbnail_images.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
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
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    m_toggle->hide();
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_longPress, &QTimer::timeout, this, &FilesGridView::onLongPress);
    connect(m_transitions, &CardTransitions::frame, viewport(), qOverload<>(&QWidget::update));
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
    const bool itemsChanged = items != m_items;
    m_items = items;
    m_atRoot = atRoot;
    if (itemsChanged)
        m_preloadDue = true;
    if (isVisible())
        preloadStatuses();
    rebuild();
}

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
        if (cell.rect.bottom() >= top)
            return m_shown.at(cell.index).id;
    }
    return std::nullopt;
}

void FilesGridView::showPlace(const std::optional<QString>& topItemId, const std::optional<QString>& currentItemId)
{
    if (!isVisible()) {
        m_pendingPlace = Place { topItemId, currentItemId };
        return;
    }
    if (const Cell* top = topItemId ? cellOf(*topItemId) : nullptr)
        verticalScrollBar()->setValue(top->rect.top() - kSpacing);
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
    QList<DriveItem> folders;
    QList<DriveItem> files;
    for (const DriveItem& item : m_items) {
        if (!m_filter.isEmpty() && !m_filter.matches(item))
            continue;
        (item.isFolder() ? folders : files).append(item);
    }
    m_shown = folders + files;
    if (m_anchor
        && std::none_of(m_shown.cbegin(), m_shown.cend(), [this](const DriveItem& i) { return i.id == *m_anchor; }))
        m_anchor.reset();
    if (m_current
        && std::none_of(m_shown.cbegin(), m_shown.cend(), [this](const DriveItem& i) { return i.id == *m_current; }))
        m_current.reset();
    relayout();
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
    m_columns = computeGridColumns(top ? top->width() : width());
    m_layout = FilesGridLayout::of(m_shown, m_atRoot, m_columns, viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_layout.contentHeight - viewport()->height()));
    placeOverlays();
    syncThumbnails();
    viewport()->update();
}

QRect FilesGridView::toViewport(const QRect& content) const
{
    return content.translated(0, -verticalScrollBar()->value());
}

void FilesGridView::placeOverlays()
{
    const auto toggleSection = std::find_if(m_layout.sections.cbegin(), m_layout.sections.cend(),
        [](const Section& section) { return section.carriesToggle; });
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
    if (!cell) {
        if (m_renameField)
            m_renameField->hide();
        return;
    }
    const DriveItem item = m_shown.at(cell->index);
    if (!m_renameField) {
        m_renameField = new InlineRenameField(item.name, viewport());
        connect(m_renameField, &InlineRenameField::submitted, this,
            [this, item](const QString& name) { Q_EMIT renameSubmitted(item, name); });
        connect(m_renameField, &InlineRenameField::cancelled, this, [this] { Q_EMIT renameCancelled(); });
    }
    const ItemCard::Geometry geometry
        = ItemCard::geometry(QRectF(toViewport(cell->rect)), cell->density, flagsFor(item));
    const QRect name = geometry.name.toAlignedRect();
    const int height = m_renameField->sizeHint().height();
    // A card's name area is narrow: the field grows to show the whole name, up to the
    // view's width, and moves left when it would pass the right edge.
    const int room = std::max(80, viewport()->width() - 2 * kMargin);
    const int width = std::min(room, std::max({ 80, name.width() + 8, m_renameField->preferredWidth() }));
    const int left = std::max(kMargin, std::min(name.left() - 4, viewport()->width() - kMargin - width));
    m_renameField->setGeometry(left, name.center().y() - 15, width, height);
    m_renameField->show();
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
        if (cell.rect.bottom() < top || cell.rect.top() > bottom)
            continue;
        const DriveItem& item = m_shown.at(cell.index);
        if (item.isFolder())
            continue;
        wanted.insert(item.id);
        const int side = ItemCard::thumbnailSide(QRectF(cell.rect), cell.density);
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
    const Cell* cell = cellOf(itemId);
    return cell ? toViewport(cell->rect) : QRect();
}

std::optional<DriveItem> FilesGridView::itemAt(const QPoint& viewportPosition) const
{
    const Cell* cell = cellAt(viewportPosition);
    if (!cell)
        return std::nullopt;
    return m_shown.at(cell->index);
}

ItemCard::Flags FilesGridView::flagsFor(const DriveItem& item) const
{
    ItemCard::Flags flags;
    flags.selected = m_selection.contains(item.id);
    flags.selectionInProgress = m_selection.count() > 0;
    flags.hovered = m_hovered == item.id;
    flags.pinned = m_pinned.contains(item.id);
    flags.dragged = m_dragging == item.id;
    flags.dropTarget = m_dropTarget == item.id;
    flags.shareOffered = m_shareOffered;
    flags.syncBadge = FileListTile::syncBadgeStateFor(item).has_value();
    flags.shared = item.shared;
    flags.focused = m_current == item.id && hasFocus();
    return flags;
}

void FilesGridView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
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
        const ThumbnailState* state = nullptr;
        const QImage* image = nullptr;
        if (const auto found = m_thumbnails.constFind(item.id); found != m_thumbnails.constEnd()) {
            state = &(*found)->state();
            if (state->bytes && !state->bytes->isEmpty()) {
                const int side = ItemCard::thumbnailSide(rect, cell.density);
                const QSize pixels(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
                const bool document = thumbnail_rules::isDocument(item);
                image = m_images->image((*found)->cacheKey(), *state->bytes, pixels,
                    document ? ThumbnailImages::Fit::Contain : ThumbnailImages::Fit::Cover,
                    thumbnail_rules::isSvg(item));
            }
        }
        const ItemCard::Look look = m_transitions->look(item.id, ItemCard::restingLook(flags));
        ItemCard::paint(painter, item, geometry, cell.density, flags, state, image, colors, theme.text(), look);
    }
    m_transitions->endPaint();
}

void FilesGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void FilesGridView::scrollContentsBy(int, int)
{
    placeOverlays();
    syncThumbnails();
    viewport()->update();
}

void FilesGridView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
}

void FilesGridView::mousePressEvent(QMouseEvent* event)
{
    const Cell* cell = cellAt(event->position().toPoint());
    m_pressedId.reset();
    if (!cell)
        return;
    const DriveItem item = m_shown.at(cell->index);
    if (event->button() == Qt::RightButton) {
        Q_EMIT contextMenuRequested(item, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedId = item.id;
    m_pressPosition = event->position().toPoint();
    m_longPress.start();
}

// Held without moving: the item's menu, as a right click would open it, but with no
// position of its own; the release that follows is not a tap.
void FilesGridView::onLongPress()
{
    if (!m_pressedId)
        return;
    const Cell* cell = cellOf(*m_pressedId);
    m_pressedId.reset();
    if (!cell)
        return;
    Q_EMIT contextMenuRequested(m_shown.at(cell->index), QPoint());
}

void FilesGridView::mouseMoveEvent(QMouseEvent* event)
{
    const Cell* cell = cellAt(event->position().toPoint());
    const std::optional<QString> hovered = cell ? std::optional(m_shown.at(cell->index).id) : std::nullopt;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        placeOverlays();
        viewport()->update();
    }
    if (!m_pressedId || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_longPress.stop();
    // A click selects its card, so one selected item is the usual state; while several
    // are selected nothing can be dragged.
    const Cell* pressed = cellOf(*m_pressedId);
    m_pressedId.reset();
    if (!pressed || m_selection.count() > 1)
        return;
    startDrag(*pressed, m_pressPosition - toViewport(pressed->rect).topLeft());
}

void FilesGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_longPress.stop();
    if (event->button() != Qt::LeftButton || !m_pressedId)
        return;
    const QString pressedId = *m_pressedId;
    m_pressedId.reset();
    const Cell* cell = cellAt(event->position().toPoint());
    if (!cell || m_shown.at(cell->index).id != pressedId)
        return;
    const DriveItem item = m_shown.at(cell->index);
    const ItemCard::Geometry geometry
        = ItemCard::geometry(QRectF(toViewport(cell->rect)), cell->density, flagsFor(item));
    switch (ItemCard::partAt(geometry, event->position())) {
    case ItemCard::Part::share:
        Q_EMIT shareRequested(item);
        return;
    case ItemCard::Part::more:
        Q_EMIT contextMenuRequested(item, viewport()->mapToGlobal(geometry.more.bottomLeft().toPoint()));
        return;
    case ItemCard::Part::selectionMark:
        m_selection.toggle(item);
        return;
    case ItemCard::Part::body:
        onTap(item, event->modifiers());
        return;
    }
}

void FilesGridView::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (m_hovered) {
        m_hovered.reset();
        placeOverlays();
        viewport()->update();
    }
}

// Shift adds the range from the anchor (which stays); Control or Meta toggles; a plain
// click selects the card alone. The anchor then becomes the tapped item. Opening is a
// double click's or Enter's.
void FilesGridView::onTap(const DriveItem& item, Qt::KeyboardModifiers modifiers)
{
    m_current = item.id;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        m_selection.selectRange(m_anchor.value_or(item.id), item.id, m_shown);
        return;
    }
    if (modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier))
        m_selection.toggle(item);
    else
        m_selection.selectOnly(item);
    m_anchor = item.id;
}

// The second press of a double click: the first one already selected the card.
void FilesGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_longPress.stop();
    m_pressedId.reset();
    if (event->button() != Qt::LeftButton)
        return;
    const Cell* cell = cellAt(event->position().toPoint());
    if (!cell)
        return;
    const DriveItem item = m_shown.at(cell->index);
    const ItemCard::Geometry geometry
        = ItemCard::geometry(QRectF(toViewport(cell->rect)), cell->density, flagsFor(item));
    if (ItemCard::partAt(geometry, event->position()) == ItemCard::Part::body) {
        m_current = item.id;
        Q_EMIT openRequested(item);
    }
}

void FilesGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void FilesGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void FilesGridView::ensureVisible(const Cell& cell)
{
    QScrollBar* bar = verticalScrollBar();
    const int top = cell.rect.top() - kSpacing;
    const int bottom = cell.rect.bottom() + kSpacing;
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

// Shift extends the selection from the anchor to the new current card, as Shift+click
// does; a plain arrow only moves the current card.
void FilesGridView::moveCurrent(const Cell& to, Qt::KeyboardModifiers modifiers)
{
    const DriveItem item = m_shown.at(to.index);
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        if (!m_anchor)
            m_anchor = m_current.value_or(item.id);
        m_selection.selectRange(*m_anchor, item.id, m_shown);
    }
    m_current = item.id;
    ensureVisible(to);
    viewport()->update();
}

void FilesGridView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Cell* current = m_current ? cellOf(*m_current) : nullptr;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: {
        const Cell* target = current ? m_layout.neighbour(*current, key)
                                     : (m_layout.cells.isEmpty() ? nullptr : &m_layout.cells.first());
        if (target)
            moveCurrent(*target, event->modifiers());
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current) {
            Q_EMIT openRequested(m_shown.at(current->index));
            event->accept();
            return;
        }
        break;
    case Qt::Key_Space:
        if (current) {
            m_selection.toggle(m_shown.at(current->index));
            m_anchor = *m_current;
            event->accept();
            return;
        }
        break;
    case Qt::Key_Menu:
        if (current) {
            const QRect card = toViewport(current->rect);
            Q_EMIT contextMenuRequested(m_shown.at(current->index), viewport()->mapToGlobal(card.bottomLeft()));
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Tab and Shift+Tab go from card to card in the grid's order; past the last (or the
// first) card they leave the grid as usual.
bool FilesGridView::focusNextPrevChild(bool next)
{
    if (hasFocus() && !m_layout.cells.isEmpty()) {
        const Cell* current = m_current ? cellOf(*m_current) : nullptr;
        const qsizetype at = current ? current - m_layout.cells.constData() : (next ? -1 : m_layout.cells.size());
        const qsizetype target = at + (next ? 1 : -1);
        if (target >= 0 && target < m_layout.cells.size()) {
            moveCurrent(m_layout.cells.at(target), {});
            return true;
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool FilesGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Cell* cell = cellAt(help->pos());
        if (!cell) {
            QToolTip::hideText();
            return true;
        }
        const DriveItem& item = m_shown.at(cell->index);
        const ItemCard::Flags flags = flagsFor(item);
        const ItemCard::Geometry geometry = ItemCard::geometry(QRectF(toViewport(cell->rect)), cell->density, flags);
        const QString tip = ItemCard::tooltipAt(item, geometry, cell->density, flags, help->pos());
        QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace korvane

#include "moc_files_grid_view.cpp"
