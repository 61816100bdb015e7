#pragma once

#include "router/route_table.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QStackedWidget;

namespace korvane {

class Router;

// The shell's branches as its layout sees them: which one is shown, a way to switch,
// and the stack of branch pages to embed. Each branch page is built on its first
// visit and kept, with its state, while another branch is shown. The router creates
// one per visit of the shell and drops it, pages included, when the shell is left.
class ShellNavigation : public QObject {
    Q_OBJECT
public:
    ~ShellNavigation() override;

    int currentIndex() const { return m_currentIndex; }
    int branchCount() const { return static_cast<int>(m_branches.size()); }
    // The widget that shows the current branch's page; the layout embeds it.
    QWidget* branchStack() const;
    // The page of a branch, or nullptr while the branch was never visited.
    QWidget* branchPage(int index) const;
    // The index of the branch with this path, or -1 when the shell has none.
    int branchIndex(const QString& path) const;
    // The same by the branch's key (ShellBranch::key); -1 for an unknown or empty key.
    int branchIndexOfKey(const QString& key) const;
    // The key and the path of a branch; empty for an index out of range.
    QString branchKey(int index) const;
    QString branchPath(int index) const;
    // Navigates to the branch's path; the router's redirect applies as to any location.
    void goBranch(int index);

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    friend class Router;
    ShellNavigation(std::vector<ShellBranch> branches, Router& router);

    // Shows the branch, building its page first when it has none yet.
    void showBranch(int index, const RouteMatch& match);

    std::vector<ShellBranch> m_branches;
    std::vector<QPointer<QWidget>> m_pages;
    Router& m_router;
    QPointer<QStackedWidget> m_stack;
    int m_currentIndex = -1;
};

} // namespace korvane
