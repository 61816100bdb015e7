#include "features/shell/presentation/root_scaffold.h"

// Where the focus goes as pages come and go, and the order Tab takes the frame's parts in.
#include "design_system/support/keyboard_focus.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/workspace_sidebar.h"

#include <QApplication>
#include <QList>
#include <QScrollArea>
#include <QStackedWidget>
#include <algorithm>
#include <utility>

namespace korvane {

namespace {
bool within(const QWidget* part, const QWidget* widget)
{
    return part && (part == widget || part->isAncestorOf(widget));
}

// As the toolkit's own Tab: a control that takes the focus from the keyboard, on screen
// and enabled; a widget that hands its focus on is passed over for the one it hands it to.
bool takesTab(const QWidget* widget, const QWidget* window)
{
    return widget->window() == window && widget->isVisible() && widget->isEnabled() && !widget->focusProxy()
        && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}
} // namespace

void RootScaffold::releaseFocusOf(QWidget* page)
{
    const QWidget* focused = QApplication::focusWidget();
    if (focused && within(page, focused))
        m_content->setFocus(Qt::OtherFocusReason);
}

QWidget* RootScaffold::pageFocusTarget() const
{
    QWidget* page = m_content->currentWidget();
    while (auto* stack = qobject_cast<QStackedWidget*>(page))
        page = stack->currentWidget();
    if (!page)
        return nullptr;
    QWidget* target = page->focusWidget();
    if (target && target->isVisible() && target->isEnabled() && page->isAncestorOf(target))
        return target;
    // The control that had it is gone (the page was made again): its main view.
    for (QWidget* view : page->findChildren<QWidget*>()) {
        if (isMainView(view) && view->isVisible() && view->isEnabled())
            return view;
    }
    return page;
}

// The page left may have taken the focus with it (a field of the page, now hidden or
// gone): the page on screen takes it, where it last had it, so its keys and the frame's
// shortcuts (Ctrl+K) work at once without a click.
void RootScaffold::settleFocus()
{
    QWidget* target = pageFocusTarget();
    if (!target || !isActiveWindow())
        return;
    const QWidget* focused = QApplication::focusWidget();
    const bool lost = !focused || !focused->isVisible() || focused == m_content
        || (m_content->isAncestorOf(focused) && !within(m_content->currentWidget(), focused));
    if (lost)
        target->setFocus(Qt::OtherFocusReason);
}

// The focus anywhere else (in the page, a dialog the entry opened) stays where it is.
void RootScaffold::focusPageChosenWithPointer()
{
    const QWidget* focused = QApplication::focusWidget();
    const bool onFrame = !focused || focused == m_content || within(m_sidebar, focused) || within(m_railArea, focused)
        || within(m_narrowHandle, focused) || within(m_overlayCatcher, focused);
    if (!onFrame)
        return;
    if (QWidget* target = pageFocusTarget())
        target->setFocus(Qt::MouseFocusReason);
}

bool RootScaffold::focusNextPrevChild(bool next)
{
    QWidget* window = this->window();
    // The drawer over the frame keeps the keys while it is open.
    const bool drawer = m_drawer && m_drawer->isOpen();
    const auto rank = [this, drawer](const QWidget* widget) {
        if (drawer)
            return within(m_drawer, widget) ? 0 : 4;
        if (within(m_sidebar, widget))
            return 0;
        if (within(m_content, widget))
            return 1;
        if (within(m_railArea, widget) || within(m_narrowHandle, widget) || within(m_overlayCatcher, widget))
            return 2;
        return 3;
    };
    QList<std::pair<int, QWidget*>> chain;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain())
        chain.append({ rank(widget), widget });
    std::stable_sort(
        chain.begin(), chain.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QWidget* focused = QApplication::focusWidget();
    const auto at = std::find_if(chain.cbegin(), chain.cend(), [focused](const auto& entry) { return entry.second == focused; });
    if (!focused || at == chain.cend())
        return QWidget::focusNextPrevChild(next);
    const qsizetype from = at - chain.cbegin();
    const qsizetype count = chain.size();
    for (qsizetype step = 1; step < count; ++step) {
        const auto& [candidateRank, candidate] = chain.at(((next ? from + step : from - step) % count + count) % count);
        if (candidateRank > 3 || !takesTab(candidate, window))
            continue;
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        for (QWidget* up = candidate->parentWidget(); up && up != window; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(candidate, 0, 8);
        }
        return true;
    }
    return false;
}

} // namespace korvane
