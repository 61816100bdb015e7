/*
 * Carries keyboard focus across a rebuild of rows in two steps around the deletion: keep() must
 * run while the old rows exist, restore() once the new ones do. Between them m_place holds an
 * index and a name rather than widget pointers, so nothing dangles when the rows are deleted.
 */
#include "design_system/support/row_focus_place.h"

#include "design_system/support/keyboard_focus.h"

#include <QWidget>
#include <algorithm>
#include <utility>

namespace korvane {

namespace {

bool rowPlaceTakesFocus(const QWidget* widget)
{
    // isHidden() rather than isVisible() keeps a control eligible while its ancestors are not
    // shown yet.
    return widget && widget->isEnabled() && !widget->isHidden() && (widget->focusPolicy() & Qt::TabFocus);
}

QWidget* rowPlaceControlOf(const QWidget* row, const QString& name)
{
    QWidget* first = nullptr;
    for (QWidget* child : row->findChildren<QWidget*>()) {
        if (!rowPlaceTakesFocus(child))
            continue;
        if (!name.isEmpty() && child->objectName() == name)
            return child;
        if (!first)
            first = child;
    }
    return first;
}

} // namespace

bool RowFocusPlace::keep(QWidget* holder, const QWidget* scope, const QList<QWidget*>& rows)
{
    // The window's own focus: it holds while another window (a menu that just closed) is
    // the active one.
    QWidget* focused = holder->window()->focusWidget();
    // An early return leaves a place kept by a previous call untouched.
    if (!scope || !focused || focused == holder || !scope->isAncestorOf(focused))
        return false;
    Place place { std::nullopt, focused->objectName(), KeyboardFocusRing::wasReachedByKeyboard(focused) };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == focused || rows.at(i)->isAncestorOf(focused))
            place.row = i;
    }
    m_place = place;
    holder->setFocus(Qt::OtherFocusReason);
    return true;
}

QWidget* RowFocusPlace::restore(QWidget* holder, const QWidget* scope, const QList<QWidget*>& rows, QWidget* fallback)
{
    if (!m_place)
        return nullptr;
    // Cleared before anything is tried, so a kept place serves one restore() even if no control
    // takes the focus.
    const Place place = *std::exchange(m_place, std::nullopt);
    QWidget* focused = holder->window()->focusWidget();
    if (focused && focused != holder)
        return nullptr;
    QWidget* target = nullptr;
    if (place.row && !rows.isEmpty()) {
        const qsizetype count = rows.size();
        // After removing the last of five rows, the kept index 4 becomes min(4, 3) = 3, the new
        // last row.
        const qsizetype at = std::min(*place.row, count - 1);
        // Alternates below and above: from row 2 of 4 the order is 2, 3, 1, 0. Running to count
        // steps reaches both ends from any start.
        for (qsizetype step = 0; !target && step < count; ++step) {
            if (at + step < count)
                target = rowPlaceControlOf(rows.at(at + step), place.control);
            if (!target && step > 0 && at - step >= 0)
                target = rowPlaceControlOf(rows.at(at - step), place.control);
        }
    } else if (!place.row && scope) {
        target = scope->findChild<QWidget*>(place.control);
        // Also covers a failed lookup, as the helper rejects null; the rows' first usable controls
        // are tried next.
        if (!rowPlaceTakesFocus(target))
            target = nullptr;
        for (qsizetype i = 0; !target && i < rows.size(); ++i)
            target = rowPlaceControlOf(rows.at(i), QString());
    }
    // A field (the list's search) takes the focus through its proxy: its own policy is none.
    if (!target && fallback && fallback->isEnabled() && !fallback->isHidden())
        target = fallback;
    if (target)
        target->setFocus(KeyboardFocusRing::reasonKeeping(place.keyboard));
    return target;
}

} // namespace korvane
