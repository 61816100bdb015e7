#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

namespace korvane {

class ShellNavigation;

// The fixed bar of the narrow layout: one destination per shell branch the application
// has, the current branch highlighted. A tap on the current branch goes back to its
// first location.
class BottomNavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomNavigationBar(ShellNavigation& shell, QWidget* parent = nullptr);

    // The destination of a branch path, or nullptr when the shell has no such branch.
    QToolButton* destination(const QString& path) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ShellNavigation& m_shell;
    QList<QToolButton*> m_buttons;
};

} // namespace korvane
