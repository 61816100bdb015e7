#pragma once

#include "router/route_table.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace korvane {

class RouterView;
class ShellNavigation;

// Given the path of a location being visited (without its query), the location to go
// to instead, or nullopt to stay.
using Redirect = std::function<std::optional<QString>(const QString& path)>;

// Shows one page per location from a route table. Every navigation, and refresh(),
// runs the redirect first; a redirect's target is redirected again, up to
// kMaxRedirects in a row. Leaving a page deletes it later, so a page may navigate from
// inside its own signal handlers.
class Router : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;

    // Navigates to initialLocation at once.
    Router(RouteTable table, Redirect redirect, const QString& initialLocation, QObject* parent = nullptr);
    // Deletes the view, wherever it is embedded.
    ~Router() override;

    // The widget that shows the current page; the caller embeds it.
    QWidget* view() const;
    // The current location: normalised path, then "?" and the query when there is one.
    QString location() const { return m_location; }

    // Navigations asked for while one is under way (from a page's constructor or a
    // locationChanged handler) run after it, in order.
    void go(const QString& location);
    // Runs the redirect again on the current location, for example after the state the
    // redirect reads has changed.
    void refresh();

    // The router showing the given widget (a page or anything inside one), or nullptr.
    static Router* of(const QWidget* widget);

Q_SIGNALS:
    void locationChanged(const QString& location);

private:
    friend class ShellNavigation;
    QWidget* buildPage(const PageBuilder& build, const RouteMatch& match) const;
    // The failure view for the error being handled (called from a catch block).
    QWidget* failureView() const;

    void navigate(const QString& requested);
    RouteMatch redirected(RouteMatch match) const;
    // Shows the page of the first route, then shell branch, that matches; else the error page.
    void showMatch(RouteMatch& match);
    void showShellBranch(int index, const RouteMatch& match);
    void replaceContent(QWidget* content);
    void dropShell();

    RouteTable m_table;
    Redirect m_redirect;
    QPointer<RouterView> m_view;
    QPointer<QWidget> m_content;
    QPointer<ShellNavigation> m_shell;
    QPointer<QWidget> m_shellContent;
    QString m_location;
    QStringList m_pending;
    bool m_navigating = false;
};

} // namespace korvane
