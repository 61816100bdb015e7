#pragma once

#include "core/common/lifetime_guard.h"
#include "design_system/support/app_icon.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QVBoxLayout;

namespace korvane {

class AppAvatar;
class AuthCubit;
class ConflictCountSource;
class ShellNavRow;

// The 240-pixel column at the right of the desktop layout: quick actions, security and
// tools, and the signed-in user's card. It runs nothing itself: its entries are the
// shell's command actions it is given (ShellCommands), which the root layout wires.
class ContextRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    struct Dependencies {
        // The user shown in the card; without one the card stays empty.
        AuthCubit* session = nullptr;
        // Without one the conflicts entry has no count.
        ConflictCountSource* conflicts = nullptr;
        // Run by the card's sign-out link; the link stays busy until it ends.
        std::function<QCoro::Task<>()> signOut;
        // The storage gauge under the user card; none without it.
        std::function<QWidget*(QWidget*)> makeStorageGauge;
    };

    // The card's role text: "Administrateur" for a tenant administrator, "Membre" for
    // anyone else, whatever role the user holds in the organization on screen.
    static QString roleText(bool tenantAdmin);

    // One entry per action, in the sections ShellSection::RailQuickActions and
    // RailTools, in the given order.
    ContextRail(Dependencies dependencies, QList<QAction*> actions, QWidget* parent = nullptr);

    // The entry of a command by its id, or nullptr when the rail has none.
    ShellNavRow* entry(const QString& commandId) const;

Q_SIGNALS:
    void collapseRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addEntry(QVBoxLayout* column, QAction* action);
    QWidget* buildUserCard();
    void refreshConflicts();
    void refreshVisibility();
    void refreshUserCard();
    void restyle();
    QCoro::Task<> signOut();
    void setSigningOut(bool busy);

    Dependencies m_deps;
    QHash<QString, ShellNavRow*> m_entries;
    QHash<QAction*, ShellNavRow*> m_rows;
    QWidget* m_toolsHeader = nullptr;
    QWidget* m_card = nullptr;
    AppAvatar* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_role = nullptr;
    ShellNavRow* m_signOutLink = nullptr;
    bool m_signingOut = false;
    LifetimeGuard m_guard;
};

} // namespace korvane
