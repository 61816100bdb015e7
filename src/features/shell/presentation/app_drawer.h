#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace korvane {

class AuthCubit;
class ShellNavRow;
template <typename State> class StateHolder;

// The slide-in navigation panel over the left of the frame. Its entries are the
// shell's command actions it is given (ShellCommands), in three groups between
// dividers; a tap closes the drawer and triggers the entry's action.
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 304;

    struct Dependencies {
        AuthCubit* session = nullptr;
        // The unread notifications, shown beside "Notifications"; no count without it.
        StateHolder<int>* notificationsCount = nullptr;
    };

    // One entry per action, in the sections ShellSection::DrawerPlaces, DrawerFind and
    // DrawerAccount, in the given order.
    AppDrawer(Dependencies dependencies, QList<QAction*> actions, QWidget* parent = nullptr);

    bool isOpen() const { return isVisible(); }
    void open();
    void close();
    // The row of an entry by its label, or nullptr when it is not offered.
    ShellNavRow* entry(const QString& label) const;
    // The text of the header's circle: the first character of the shown name, upper-cased.
    QString headerInitial() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addEntry(QVBoxLayout* column, QAction* action);
    void refreshHeader();
    void refreshVisibility();
    void refreshNotificationsCount();
    void restyle();

    Dependencies m_deps;
    QWidget* m_panel;
    QLabel* m_initial;
    QLabel* m_name;
    QLabel* m_email;
    QList<ShellNavRow*> m_rows;
    QHash<QAction*, ShellNavRow*> m_actionRows;
    QList<QAction*> m_adminActions;
    QFrame* m_adminDivider = nullptr;
    // What held the focus as the drawer opened: it takes it back as the drawer closes.
    QPointer<QWidget> m_previousFocus;
};

} // namespace korvane
