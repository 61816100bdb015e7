// The grid's mouse and keyboard: pressing, tapping and opening cards, moving the current
// card with the keys, and the cards' tooltips.
#include "features/files/presentation/files_grid_view.h"

#include "design_system/support/click_echo_shield.h"
#include "features/files/application/selection_cubit.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>
#include <QScrollBar>
#include <QToolTip>
#include <optional>

namespace korvane {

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
    m_longPress.start(m_pressPosition);
}

// Held without moving: the item's menu, as a right click would open it, but with no
// position of its own, so at the window's top-left corner; the release that follows is
// not a tap.
void FilesGridView::onLongPress()
{
    if (!m_pressedId)
        return;
    const Cell* cell = cellOf(*m_pressedId);
    m_pressedId.reset();
    if (!cell)
        return;
    Q_EMIT contextMenuRequested(m_shown.at(cell->index), window()->mapToGlobal(QPoint(0, 0)));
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
    // While a selection is in progress nothing can be dragged.
    const Cell* pressed = cellOf(*m_pressedId);
    m_pressedId.reset();
    if (!pressed || m_selection.count() > 0)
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
        onTap(item, event->modifiers(), toViewport(cell->rect));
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

// Shift adds the range from the anchor (which stays); Control, Meta or a selection in
// progress toggles; a plain click opens. The anchor then becomes the tapped item.
void FilesGridView::onTap(const DriveItem& item, Qt::KeyboardModifiers modifiers, const std::optional<QRect>& clicked)
{
    m_current = item.id;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        m_selection.selectRange(m_anchor.value_or(item.id), item.id, m_shown);
        return;
    }
    m_anchor = item.id;
    if (modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier) || m_selection.count() > 0) {
        m_selection.toggle(item);
        return;
    }
    // The second click of a double click would land on the card now under the pointer
    // in the folder just opened, and open that one too.
    if (clicked)
        new ClickEchoShield(this, QRect(viewport()->mapToGlobal(clicked->topLeft()), clicked->size()));
    Q_EMIT openRequested(item);
}

// The second click of a double click arrives as a press of its own first.
void FilesGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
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
        // Enter activates the current card as a click on it would.
        if (current) {
            onTap(m_shown.at(current->index), event->modifiers(), std::nullopt);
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
    case Qt::Key_F10:
    case Qt::Key_Menu:
        // Maj+F10 is the menu key's stand-in on keyboards without one.
        if (current && (key == Qt::Key_Menu || event->modifiers() == Qt::ShiftModifier)) {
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
