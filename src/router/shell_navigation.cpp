/*
 * Keeps one page slot per shell branch and switches a stacked widget between them. A layout asks
 * for a branch through goBranch, which only hands the path to the router; the router comes back
 * through showBranch once redirects and matching are done. Pages are built by the router, so a
 * failing builder is handled as for any route.
 */
#include "router/shell_navigation.h"

#include "router/router.h"
#include "router/router_log.h"

#include <QStackedWidget>

namespace korvane {

// m_pages is sized from the member, as the parameter has been moved from; this relies on
// m_branches being declared first.
ShellNavigation::ShellNavigation(std::vector<ShellBranch> branches, Router& router)
    : QObject(&router)
    , m_branches(std::move(branches))
    , m_pages(m_branches.size())
    , m_router(router)
    , m_stack(new QStackedWidget)
{
}

ShellNavigation::~ShellNavigation()
{
    // Embedded, the stack goes with the layout; a layout that never took it leaves it to us.
    if (m_stack && !m_stack->parent())
        delete m_stack;
}

QWidget* ShellNavigation::branchStack() const
{
    return m_stack;
}

QWidget* ShellNavigation::branchPage(int index) const
{
    if (index < 0 || index >= branchCount())
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

int ShellNavigation::branchIndex(const QString& path) const
{
    for (size_t i = 0; i < m_branches.size(); ++i) {
        // The text is compared as it stands, not matched as a pattern; the first of two equal
        // paths wins.
        if (m_branches[i].path == path)
            return static_cast<int>(i);
    }
    return -1;
}

int ShellNavigation::branchIndexOfKey(const QString& key) const
{
    // Branches without a key hold an empty one, so an empty search would otherwise find the first
    // of them.
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < m_branches.size(); ++i) {
        if (m_branches[i].key == key)
            return static_cast<int>(i);
    }
    return -1;
}

QString ShellNavigation::branchKey(int index) const
{
    if (index < 0 || index >= branchCount())
        return QString();
    return m_branches[static_cast<size_t>(index)].key;
}

QString ShellNavigation::branchPath(int index) const
{
    if (index < 0 || index >= branchCount())
        return QString();
    return m_branches[static_cast<size_t>(index)].path;
}

void ShellNavigation::goBranch(int index)
{
    if (index < 0 || index >= branchCount()) {
        qCWarning(lcRouter) << "no shell branch" << index;
        return;
    }
    m_router.go(m_branches[static_cast<size_t>(index)].path);
}

void ShellNavigation::showBranch(int index, const RouteMatch& match)
{
    // The index is not checked: the router passes one from its loop over the same branches. The
    // reference lets the assignment below fill the slot.
    QPointer<QWidget>& page = m_pages[static_cast<size_t>(index)];
    // On later visits the kept page is shown and match is not used. A failure view fills the slot
    // in the same way.
    if (!page) {
        page = m_router.buildPage(m_branches[static_cast<size_t>(index)].build, match);
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
    // The index starts at -1, so the first branch emits too, but before the layout exists; a
    // layout has to read currentIndex() for its initial state.
    if (m_currentIndex != index) {
        m_currentIndex = index;
        Q_EMIT currentIndexChanged(index);
    }
}

} // namespace korvane

#include "moc_shell_navigation.cpp"
