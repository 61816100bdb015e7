#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QToolButton;

namespace korvane {

class ShellNavigation;

// The fixed bar of the narrow layout: one destination per shell branch the application
// has, the current branch highlighted. Its destinations are the shell's command actions
// it is given (ShellCommands), each named by its branch's key and shown in branch
// order; a tap triggers the action, and on the current branch the action goes back to
// the branch's first location.
class BottomNavigationBar : public QWidget {
    Q_OBJECT
public:
    BottomNavigationBar(ShellNavigation& shell, QList<QAction*> actions, QWidget* parent = nullptr);

    // The destination of a branch path, or nullptr when the shell has no such branch.
    QToolButton* destination(const QString& path) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshVisibility();

    ShellNavigation& m_shell;
    QList<QToolButton*> m_buttons;
    QList<QAction*> m_actions;
};

} // namespace korvane
