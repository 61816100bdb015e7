#pragma once

#include "core/common/lifetime_guard.h"
#include "features/shell/presentation/root_scaffold_dependencies.h"
#include "shared_models/blank_document_type.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QHBoxLayout;
class QStackedWidget;

namespace korvane {

class AppDrawer;
class BottomNavigationBar;
class ContextRail;
class DrivesListCubit;
class RootScaffoldCommands;
class ShellNavigation;
class WorkspaceSidebar;

// The main window's frame once a user is signed in, around the router's shell of
// branches. Below 720 pixels: the branch page over a bottom navigation bar. From 720:
// the sidebar, the content (an inline page or the branch page) and, from 1100, the
// context rail inline; between 720 and 1099 the rail opens as an overlay from a handle
// at the right edge. The drawer slides in from the left edge in both layouts.
//
// The frame lays out and shows pages by key; the entries of its surfaces and what they
// do are its commands' (RootScaffoldCommands).
class RootScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMobileBelow = 720;
    static constexpr int kWideFrom = 1100;
    static constexpr int kRailAreaAnimationMs = 250;
    static inline const QString kLocalFolderFailure
        = QStringLiteral("Impossible d'ouvrir le dossier local. Verifiez les parametres.");
    static QString updateAvailableText(const QString& version)
    {
        return QStringLiteral("Korvane ") + version
            + QStringLiteral(" est disponible — Réglages > À propos pour l'installer.");
    }

    RootScaffold(ShellNavigation& shell, RootScaffoldDependencies dependencies, QWidget* parent = nullptr);
    ~RootScaffold() override;

    QString selectedKey() const { return m_selectedKey; }
    bool isMobileLayout() const { return m_mobile; }
    bool isNarrowRailOpen() const { return m_narrowRailOpen; }

    // As a tap on the sidebar's entry of that key, whether or not the sidebar is shown;
    // a key the sidebar has no entry for goes to its page (showKey).
    void selectSidebarEntry(const QString& key);
    void selectDrive(const QString& driveId);
    void newFolder();
    void newDocument(BlankDocumentType type);
    void refreshCurrent();
    void openDrawer();

    // Navigation by key, as the commands' entries ask for it. A key names an inline page
    // (RootScaffoldDependencies::inlinePages) or a branch (its key in the route table).
    bool hasPage(const QString& key) const;
    // The page of a key as the sidebar shows it: the inline page, or the branch, marked
    // as the sidebar's choice; the type filter is cleared.
    void showKey(const QString& key);
    // The page of a key asked for by a road of no surface (a shortcut, the bell), as the
    // layout on screen shows pages: on the desktop the sidebar's way (showKey), or the
    // rail's unmarked inline page when `select` is false; on the narrow layout, which
    // shows no inline page, the drawer's (openFromDrawer).
    void showKeyInLayout(const QString& key, bool select = true);
    // An inline page in the content area, marked as the sidebar's choice or not.
    void showPage(const QString& key, bool select);
    // Switches to a branch by key, keeping the branch's current location; a key the
    // route table gives no branch leaves the branch as it is.
    void showBranch(const QString& key);
    // The files branch on screen, in place of any inline page or page on top, its
    // sidebar entry highlighted.
    void showFiles();
    // A branch switches (dropping any page over it); any other page opens on top.
    void openFromDrawer(const QString& key);
    // A page opened from the drawer lies over whatever the content area showed (branch
    // or inline page) until its back action, or any other navigation, closes it. The
    // page already on top for that location stays as it is.
    void openOnTop(const QString& location);
    QWidget* topPage() const { return m_topPage; }
    // The back action of a page being built: the page opened on top closes (it was laid
    // over what the content area showed); a page shown in the content area replaces the
    // branch and has nothing to go back to, so it gets none.
    std::function<void()> backActionForPageBeingBuilt();
    // Keys of the file browser's own intents that the frame carries out (the search, a
    // new folder): they answer only while the file browser has the keyboard focus.
    void addFilesBrowserKeys(const QList<QKeySequence>& keys, std::function<void()> run);
    bool filesBrowserHasFocus() const;
    // A full pass of the mirror, told by a desktop notification.
    QCoro::Task<> syncNow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab take the frame's parts in the order they show: the sidebar, the
    // page, the rail, then the rest of the window, however late a page made its widgets.
    bool focusNextPrevChild(bool next) override;

private:
    void settleFocus();
    // A page chosen on the sidebar with the pointer takes the keyboard from the frame's
    // own parts (a sidebar row, the rail, its handle), as it does from the page it replaced.
    void focusPageChosenWithPointer();
    // Where the page on screen takes the focus: where it last had it, else its main view,
    // else the page itself.
    QWidget* pageFocusTarget() const;
    // Before a page leaves the stack holding the focus, so that the focus does not run on
    // to the next widget of the window's chain (the sidebar) when the page hides.
    void releaseFocusOf(QWidget* page);

    void followFilesBrowserFocus();
    void applyLayout();
    void buildDesktop();
    void dropDesktop();
    void refreshRailArea();
    void animateRailArea(QWidget* area, int fromWidth);
    void placeOverlay();
    void refreshContent();
    void refreshSidebarDrives();
    ContextRail* makeRail(QWidget* parent);
    void showInlinePage(const QString& key, std::optional<QString> selectKey);
    void dropInlinePage();
    void closeTopPage();
    void setSelectedKey(const QString& key);
    void selectBranchKey(const QString& branchKey);
    void followBranch(int index);
    void refreshHighlight();
    QCoro::Task<> announceAvailableUpdate();

    ShellNavigation& m_shell;
    RootScaffoldDependencies m_deps;
    // After the dependencies, which the commands use, so they go first.
    std::unique_ptr<RootScaffoldCommands> m_commands;
    LifetimeGuard m_guard;
    QString m_selectedKey = QStringLiteral("home");
    bool m_narrowRailOpen = false;
    bool m_mobile = false;
    bool m_wide = false;
    bool m_laidOut = false;
    bool m_updateCheckScheduled = false;

    QHBoxLayout* m_row = nullptr;
    QStackedWidget* m_content = nullptr;
    QPointer<QWidget> m_inlinePage;
    QString m_inlineKey;
    QPointer<QWidget> m_topPage;
    QString m_topKey;
    bool m_buildingOnTop = false;
    QList<QPointer<QObject>> m_filesBrowserKeys;
    QMetaObject::Connection m_focusFollower;
    QPointer<WorkspaceSidebar> m_sidebar;
    QPointer<QWidget> m_sidebarDivider;
    std::unique_ptr<DrivesListCubit> m_drivesList;
    QPointer<QWidget> m_railArea;
    QPointer<QWidget> m_narrowHandle;
    QPointer<QWidget> m_overlayCatcher;
    QPointer<ContextRail> m_overlayRail;
    BottomNavigationBar* m_bottomBar = nullptr;
    AppDrawer* m_drawer = nullptr;
    QWidget* m_edgeStrip = nullptr;
};

} // namespace korvane
