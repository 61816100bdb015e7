#include "features/shell/presentation/root_scaffold.h"

// The way back over the pages: the places the frame has shown, going back to them, and
// where the focus goes as pages come and go.
#include "design_system/support/keyboard_focus.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/root_scaffold_commands.h"
#include "features/shell/presentation/shell_commands.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "router/shell_navigation.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <algorithm>
#include <utility>

namespace korvane {

namespace {
// A page whose every entry is hidden or disabled (a role without it, a workspace that has
// none) is out of the user's reach: the way back must not lead there either.
bool outOfReach(const ShellCommands& commands, const QString& id)
{
    if (id.isEmpty())
        return false;
    bool known = false;
    for (const ShellSurface surface : { ShellSurface::Sidebar, ShellSurface::Rail, ShellSurface::Drawer,
             ShellSurface::BottomBar, ShellSurface::Keyboard }) {
        const QAction* entry = commands.action(surface, id);
        if (!entry)
            continue;
        known = true;
        if (entry->isVisible() && entry->isEnabled())
            return false;
    }
    return known;
}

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

RootScaffold::Place RootScaffold::currentPlace() const
{
    if (m_topPage)
        return Place { Place::Kind::Top, m_topKey, m_selectedKey };
    if (!m_mobile && m_inlinePage)
        return Place { Place::Kind::Inline, m_inlineKey, m_selectedKey };
    return Place { Place::Kind::Branch, m_shell.branchKey(m_shell.currentIndex()), m_selectedKey };
}

// The place left is the one last noted, not the one a navigation starts from: a branch
// switched by the router has already changed when the frame hears of it.
void RootScaffold::notePlace()
{
    const Place here = currentPlace();
    if (here == m_place)
        return;
    if (!m_restoring) {
        m_history.append(m_place);
        while (m_history.size() > kHistoryLimit)
            m_history.removeFirst();
    }
    m_place = here;
    // The rail laid over the content has done its part once the page changed under it:
    // it closes, as the drawer does, rather than hiding the page it led to.
    if (m_narrowRailOpen)
        closeNarrowRail();
}

void RootScaffold::closeNarrowRail()
{
    // The focus on the handle or the rail goes to the page, before the rail hides and the
    // window's chain would pass it on; held anywhere else (a dialog just opened), it stays.
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || within(m_narrowHandle, focused) || within(m_overlayCatcher, focused)) {
        if (QWidget* target = pageFocusTarget())
            target->setFocus(Qt::OtherFocusReason);
    }
    m_narrowRailOpen = false;
    refreshRailArea();
}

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

bool RootScaffold::canRestore(const Place& place) const
{
    const ShellCommands& commands = m_commands->commands();
    if (outOfReach(commands, place.key) || outOfReach(commands, place.selectedKey))
        return false;
    if (place.kind == Place::Kind::Branch)
        return m_shell.branchIndexOfKey(place.key) >= 0;
    return m_deps.inlinePages.contains(place.key);
}

// The place comes back by the road that first led there, so it looks as it did: its
// highlight, and for a category the files under that filter.
void RootScaffold::restorePlace(const Place& place)
{
    switch (place.kind) {
    case Place::Kind::Top:
        openOnTop(QLatin1Char('/') + place.key);
        return;
    case Place::Kind::Inline:
        if (place.selectedKey == place.key) {
            showKeyInLayout(place.key);
        } else {
            showKeyInLayout(place.key, false);
            setSelectedKey(place.selectedKey);
        }
        return;
    case Place::Kind::Branch:
        if (place.selectedKey.startsWith(QLatin1String("cat."))
            && m_commands->commands().action(ShellSurface::Sidebar, place.selectedKey)) {
            selectSidebarEntry(place.selectedKey);
            return;
        }
        closeTopPage();
        dropInlinePage();
        showBranch(place.key);
        setSelectedKey(place.selectedKey.isEmpty() ? place.key : place.selectedKey);
        return;
    }
}

void RootScaffold::pageBack()
{
    // The place left is not noted: going back never grows the history.
    m_restoring = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset { m_restoring };
    const Place here = currentPlace();
    while (!m_history.isEmpty()) {
        const Place previous = m_history.takeLast();
        if (previous == here || !canRestore(previous))
            continue;
        restorePlace(previous);
        notePlace();
        return;
    }
    if (m_topPage)
        closeTopPage();
    else
        selectSidebarEntry(QStringLiteral("home"));
    notePlace();
}

// A layer over the pages (the drawer, the narrow rail) keeps the keys: going back
// behind it would change the page the user does not see.
bool RootScaffold::backOverLayers()
{
    if ((m_drawer && m_drawer->isOpen()) || m_narrowRailOpen)
        return false;
    pageBack();
    return true;
}

void RootScaffold::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers chord = event->modifiers()
        & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool back
        = (event->key() == Qt::Key_Left && chord == Qt::AltModifier) || event->key() == Qt::Key_Back;
    if (back && !event->isAutoRepeat() && backOverLayers()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RootScaffold::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton && backOverLayers()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace korvane
