#pragma once

#include "core/router/route_match.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace korvane {

class ShellNavigation;

// Builds a new page for a match; the router takes ownership of the widget.
using PageBuilder = std::function<QWidget*(const RouteMatch&)>;

// Builds the view that stands in for a page (or the shell's layout) whose builder threw,
// given that error. It must not throw.
using FailureViewBuilder = std::function<QWidget*(std::exception_ptr error)>;

// A top-level route: its page is built for each new location and deleted on leaving.
struct Route {
    QString pattern;
    PageBuilder build;
};

struct ShellBranch {
    QString path;
    PageBuilder build;
    // The name the layout's entries use for the branch ("home" for "/"): a layout goes
    // to a branch by name through this table, not by a list of its own.
    QString key = {};
};

// Branches that share one layout and each keep their page while another is shown.
// The layout embeds ShellNavigation::branchStack(); without a layout the branch stack
// is shown alone.
struct ShellRoute {
    std::function<QWidget*(ShellNavigation&)> buildLayout;
    std::vector<ShellBranch> branches;
};

// Routes are tried in declaration order, then the shell's branches; a location no
// entry matches shows the error page. A builder that throws is replaced by the failure
// view (an empty page without one); the rest of the application keeps working.
struct RouteTable {
    std::vector<Route> routes;
    std::optional<ShellRoute> shell;
    PageBuilder errorPage;
    FailureViewBuilder failureView;
};

} // namespace korvane
