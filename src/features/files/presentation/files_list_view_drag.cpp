// The list's drag and drop: dragging a row out and dropping items on a folder row.
#include "features/files/presentation/files_list_view.h"

#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_list_model.h"
#include "features/files/presentation/item_drag.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <optional>

namespace korvane {

void FilesListView::setDropTarget(const std::optional<QString>& folderId)
{
    if (folderId == m_dropTarget)
        return;
    m_dropTarget = folderId;
    m_tile->setDropTargetId(folderId);
    m_rows->viewport()->update();
}

// Folder rows can be dragged onto the other folders of the list, except while a
// selection is in progress; a file row is no drag source (the grid's cards all are).
// Drags that carry no item (files from the desktop) are left to the page.
bool FilesListView::handleDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressRow = mouse->button() == Qt::LeftButton ? m_rows->indexAt(mouse->position().toPoint()).row() : -1;
        m_pressPosition = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressRow < 0 || !(mouse->buttons() & Qt::LeftButton)
            || (mouse->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return false;
        const int row = m_pressRow;
        m_pressRow = -1;
        if (m_selection.count() > 0 || row >= m_model->rowCount() || !m_model->itemAt(row).isFolder())
            return false;
        const QRect rowRect = m_rows->visualRect(m_model->index(row));
        const LifetimeGuard::Watch alive = m_guard.watch();
        item_drag::start(this, m_model->itemAt(row), m_pressPosition - rowRect.topLeft());
        if (alive)
            setDropTarget(std::nullopt);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const std::optional<QString> dragged = item_drag::draggedId(drag->mimeData());
        if (!dragged)
            return false;
        const QModelIndex index = m_rows->indexAt(drag->position().toPoint());
        if (index.isValid() && item_drag::accepts(m_model->itemAt(index.row()), *dragged)) {
            setDropTarget(m_model->itemAt(index.row()).id);
            drag->acceptProposedAction();
        } else {
            setDropTarget(std::nullopt);
            // Entering is accepted so that moves over the rows keep coming.
            if (event->type() == QEvent::DragEnter)
                drag->acceptProposedAction();
            else
                drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        setDropTarget(std::nullopt);
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<QString> dragged = item_drag::draggedId(drop->mimeData());
        if (!dragged)
            return false;
        setDropTarget(std::nullopt);
        const QModelIndex index = m_rows->indexAt(drop->position().toPoint());
        const int draggedRow = m_model->rowOf(*dragged);
        if (!index.isValid() || draggedRow < 0 || !item_drag::accepts(m_model->itemAt(index.row()), *dragged)) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        Q_EMIT moveRequested(m_model->itemAt(draggedRow), m_model->itemAt(index.row()));
        return true;
    }
    default:
        return false;
    }
}

} // namespace korvane
