#include "features/shell/presentation/root_scaffold.h"

// The way back over the pages: the places the frame has shown, and going back to them.
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/root_scaffold_commands.h"
#include "features/shell/presentation/shell_commands.h"
#include "router/shell_navigation.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>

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
}

// The page left may have taken the focus with it (a field of the page, now hidden or
// gone): the page on screen takes it, where it last had it, so its keys and the frame's
// shortcuts (Ctrl+K) work at once without a click.
void RootScaffold::settleFocus()
{
    QWidget* page = m_content->currentWidget();
    while (auto* stack = qobject_cast<QStackedWidget*>(page))
        page = stack->currentWidget();
    if (!page || !isActiveWindow())
        return;
    const QWidget* focused = QApplication::focusWidget();
    const bool lost = !focused || !focused->isVisible() || focused == m_content
        || (m_content->isAncestorOf(focused) && focused != page && !page->isAncestorOf(focused));
    if (!lost)
        return;
    QWidget* target = page->focusWidget();
    if (!target || !target->isVisible() || !page->isAncestorOf(target))
        target = page;
    target->setFocus(Qt::OtherFocusReason);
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
