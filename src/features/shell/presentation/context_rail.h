#pragma once

#include "design_system/support/app_icon.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace korvane {

class AppAvatar;
class AuthCubit;
class ConflictCountSource;
class ShellNavRow;

// The 240-pixel column at the right of the desktop layout: quick actions, security and
// tools, and the signed-in user's card. It runs nothing itself: each entry reports its
// action, and the root layout wires them.
class ContextRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    enum class Action {
        NewFolder,
        NewWordDocument,
        NewSpreadsheet,
        NewPresentation,
        Refresh,
        Transfers,
        SyncNow,
        Activity,
        Conflicts,
        E2eeKeys,
        OfflineFiles,
    };
    Q_ENUM(Action)

    struct Dependencies {
        // The user shown in the card; without one the card stays empty.
        AuthCubit* session = nullptr;
        // Without one the conflicts entry has no count.
        ConflictCountSource* conflicts = nullptr;
        // Run by the card's sign-out link; the link stays busy until it ends.
        std::function<QCoro::Task<>()> signOut;
    };

    // Actions left out of `available` have no entry at all.
    ContextRail(Dependencies dependencies, QList<Action> available, QWidget* parent = nullptr);

    // The entry of an action, or nullptr when it has none.
    ShellNavRow* entry(Action action) const;

Q_SIGNALS:
    void actionTriggered(korvane::ContextRail::Action action);
    void collapseRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addEntry(
        QVBoxLayout* column, Action action, const QString& label, AppIconGlyph glyph, bool emphasised = false);
    QWidget* buildUserCard();
    void refreshConflicts();
    void refreshUserCard();
    void restyle();
    QCoro::Task<> signOut();
    void setSigningOut(bool busy);

    Dependencies m_deps;
    QList<Action> m_available;
    QHash<Action, ShellNavRow*> m_entries;
    QWidget* m_card = nullptr;
    AppAvatar* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_role = nullptr;
    ShellNavRow* m_signOutLink = nullptr;
    bool m_signingOut = false;
};

} // namespace korvane
