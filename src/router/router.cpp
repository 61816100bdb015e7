/*
 * Turns a requested location into the widget on screen. go queues the request, navigate resolves
 * redirects and skips a location already shown, and showMatch picks a builder from the table.
 * Plain pages go straight to replaceContent, while shell branches pass through a ShellNavigation
 * that lives until the shell's layout is replaced. Builders, redirects and signal handlers may
 * call go again, which is why requests are queued and old widgets are deleted later.
 */
#include "router/router.h"

#include "router/router_log.h"
#include "router/router_view.h"
#include "router/shell_navigation.h"

#include <exception>

namespace korvane {

Router::Router(RouteTable table, Redirect redirect, const QString& initialLocation, QObject* parent)
    : QObject(parent)
    , m_table(std::move(table))
    , m_redirect(std::move(redirect))
    , m_view(new RouterView(this))
{
    // Builders run and locationChanged is emitted before the constructor returns, so the creator
    // can't catch that first signal and has to read location() instead.
    go(initialLocation);
}

Router::~Router()
{
    // The pointer is already null when a parent widget deleted the view first, and deleting null
    // does nothing.
    delete m_view;
}

QWidget* Router::view() const
{
    return m_view;
}

Router* Router::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // RouterView has no Q_OBJECT macro, so qobject_cast can't be used on it.
        if (const auto* view = dynamic_cast<const RouterView*>(w))
            return view->router();
    }
    return nullptr;
}

void Router::go(const QString& location)
{
    m_pending.append(location);
    // If the page for "/a" calls go("/b") while being built, "/b" is only queued here. The outer
    // call finishes "/a", announces it, and then takes "/b" in its loop.
    if (m_navigating)
        return;
    m_navigating = true;
    // The destructor also runs when a redirect or a handler throws. Otherwise m_navigating would
    // stay true and every later go would only queue.
    struct Reset {
        Router* router;
        ~Reset()
        {
            router->m_navigating = false;
            router->m_pending.clear();
        }
    } reset { this };
    while (!m_pending.isEmpty())
        navigate(m_pending.takeFirst());
}

void Router::refresh()
{
    go(m_location);
}

RouteMatch Router::redirected(RouteMatch match) const
{
    if (!m_redirect)
        return match;
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> target = m_redirect(match.path);
        if (!target)
            return match;
        RouteMatch next = RouteMatch::parse(*target);
        // A target equal to the present location means stay; without this test such a redirect
        // would use up the whole limit.
        if (next.location == match.location)
            return match;
        // With a limit of 5, five targets are followed. A sixth is asked for but not taken, so the
        // fifth is shown.
        if (redirects == kMaxRedirects) {
            // Locations may carry link tokens: the log names none.
            qCWarning(lcRouter) << "more than" << kMaxRedirects << "redirects in a row; staying on the last target";
            return match;
        }
        match = std::move(next);
    }
}

void Router::navigate(const QString& requested)
{
    RouteMatch match = redirected(RouteMatch::parse(requested));
    // m_content becomes null when the page was deleted from outside; the same location is then
    // built again.
    if (match.location == m_location && m_content)
        return;

    // While the page is being built, location() still returns the previous one; it changes just
    // before the signal.
    showMatch(match);
    m_location = match.location;
    Q_EMIT locationChanged(m_location);
}

void Router::showMatch(RouteMatch& match)
{
    for (const Route& route : m_table.routes) {
        if (std::optional<QMap<QString, QString>> params = RouteMatch::matchPattern(route.pattern, match.path)) {
            match.params = std::move(*params);
            replaceContent(buildPage(route.build, match));
            return;
        }
    }
    if (m_table.shell) {
        const std::vector<ShellBranch>& branches = m_table.shell->branches;
        for (size_t i = 0; i < branches.size(); ++i) {
            if (std::optional<QMap<QString, QString>> params = RouteMatch::matchPattern(branches[i].path, match.path)) {
                // The parameters must be in the match before a builder receives it.
                match.params = std::move(*params);
                showShellBranch(static_cast<int>(i), match);
                return;
            }
        }
    }
    replaceContent(buildPage(m_table.errorPage, match));
}

QWidget* Router::buildPage(const PageBuilder& build, const RouteMatch& match) const
{
    QWidget* page = nullptr;
    try {
        RouteMatch hosted = match;
        // A page under construction may have no parent yet, so Router::of could not find the
        // router from it; the host gives the builder a widget to start from.
        hosted.host = m_view;
        page = build ? build(hosted) : nullptr;
    } catch (...) {
        return failureView();
    }
    if (!page) {
        qCWarning(lcRouter) << "a route built no page; showing an empty one";
        page = new QWidget;
    }
    return page;
}

QWidget* Router::failureView() const
{
    // Locations may carry link tokens: the log names none. The failure view reports the
    // error itself.
    qCWarning(lcRouter) << "building a page failed; showing the failure view in its place";
    QWidget* view = nullptr;
    if (m_table.failureView) {
        try {
            // std::current_exception gives the builder's error only while the caller's catch block
            // is still active, so this can't be postponed.
            view = m_table.failureView(std::current_exception());
        } catch (...) {
            qCWarning(lcRouter) << "the failure view failed to build too";
        }
    }
    return view ? view : new QWidget;
}

void Router::showShellBranch(int index, const RouteMatch& match)
{
    if (m_shell) {
        // The layout is already on screen, so only its stack changes and replaceContent isn't
        // needed.
        m_shell->showBranch(index, match);
        return;
    }
    m_shell = new ShellNavigation(m_table.shell->branches, *this);
    // The branch is shown before the layout is built, so the layout starts on it.
    m_shell->showBranch(index, match);
    QWidget* content = nullptr;
    try {
        QWidget* layout = m_table.shell->buildLayout ? m_table.shell->buildLayout(*m_shell) : nullptr;
        content = layout ? layout : m_shell->branchStack();
    } catch (...) {
        // The failed layout may have taken the branch stack with it: the next visit of
        // the shell starts from nothing.
        replaceContent(failureView());
        // m_shellContent was not set for this shell, so replaceContent did not drop it.
        dropShell();
        return;
    }
    replaceContent(content);
    // replaceContent compares against this to notice that the shell is being left.
    m_shellContent = content;
}

void Router::replaceContent(QWidget* content)
{
    const QPointer<QWidget> previous = m_content;
    // The null test matters on a first visit: with no previous content both pointers are null and
    // would compare equal, and the shell just created would be dropped.
    const bool leavingShell = m_shellContent && previous == m_shellContent;
    m_view->addWidget(content);
    m_view->setCurrentWidget(content);
    m_content = content;
    if (previous && previous != content) {
        m_view->removeWidget(previous);
        // removeWidget leaves the page a child of the view, so it must be hidden until its
        // deletion.
        previous->hide();
        // Later, because the page may be in the middle of the signal that navigated away.
        previous->deleteLater();
    }
    if (leavingShell)
        dropShell();
}

void Router::dropShell()
{
    // Its pages went with the layout; a new visit of the shell starts from nothing.
    if (m_shell)
        m_shell->deleteLater();
    m_shell = nullptr;
    m_shellContent = nullptr;
}

} // namespace korvane

#include "moc_router.cpp"
