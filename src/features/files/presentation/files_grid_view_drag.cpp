// The grid's drag and drop: dragging a card out and dropping items on a folder card.
#include "features/files/presentation/files_grid_view.h"

#include "features/files/presentation/item_drag.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>
#include <optional>

namespace korvane {

// Blocks in item_drag::start until the drag ends; m_dragging holds the item's id for that time.
void FilesGridView::startDrag(const Cell& cell, const QPoint& grabOffset)
{
    // Copied because events handled during the drag can replace m_shown; for the same reason cell
    // is not read after the start.
    const DriveItem item = m_shown.at(cell.index);
    m_dragging = item.id;
    viewport()->update();
    const LifetimeGuard::Watch alive = m_guard.watch();
    item_drag::start(this, item, grabOffset);
    // Once the view is gone, touching any member would be invalid, so this test comes before the
    // resets.
    if (!alive)
        return;
    m_dragging.reset();
    setDropTarget(std::nullopt);
    viewport()->update();
}

void FilesGridView::setDropTarget(const std::optional<QString>& folderId)
{
    // Move events keep arriving over the same card; only a change of target costs a repaint.
    if (folderId == m_dropTarget)
        return;
    m_dropTarget = folderId;
    viewport()->update();
}

void FilesGridView::dragEnterEvent(QDragEnterEvent* event)
{
    // Tests only the payload; which card may take it is decided on each move.
    if (item_drag::draggedId(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// A folder accepts any dragged item but itself.
void FilesGridView::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<QString> dragged = item_drag::draggedId(event->mimeData());
    const Cell* cell = cellAt(event->position().toPoint());
    // Gaps between cards give a null cell, so it is tested before its index is used.
    if (!dragged || !cell || !item_drag::accepts(m_shown.at(cell->index), *dragged)) {
        setDropTarget(std::nullopt);
        // Over a refusing card the answer covers its whole rectangle; an empty one makes no such
        // promise for a gap.
        event->ignore(cell ? toViewport(cell->rect) : QRect());
        return;
    }
    setDropTarget(m_shown.at(cell->index).id);
    event->acceptProposedAction();
}

void FilesGridView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QAbstractScrollArea::dragLeaveEvent(event);
    setDropTarget(std::nullopt);
}

void FilesGridView::dropEvent(QDropEvent* event)
{
    setDropTarget(std::nullopt);
    const std::optional<QString> dragged = item_drag::draggedId(event->mimeData());
    const Cell* cell = cellAt(event->position().toPoint());
    if (!dragged || !cell) {
        event->ignore();
        return;
    }
    const DriveItem folder = m_shown.at(cell->index);
    // An id not found among the shown items is refused below, before the iterator is dereferenced.
    const auto item = std::find_if(
        m_shown.cbegin(), m_shown.cend(), [&dragged](const DriveItem& candidate) { return candidate.id == *dragged; });
    if (!item_drag::accepts(folder, *dragged) || item == m_shown.cend()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT moveRequested(*item, folder);
}

} // namespace korvane
