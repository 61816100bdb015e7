#pragma once

#include "features/shell/presentation/context_rail.h"
#include "features/shell/presentation/root_scaffold_dependencies.h"
#include "shared_models/blank_document_type.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;

namespace korvane {

class AppDrawer;
class BottomNavigationBar;
class DrivesListCubit;
class ShellNavigation;
class WorkspaceSidebar;

// The main window's frame once a user is signed in, around the router's shell of
// branches. Below 720 pixels: the branch page over a bottom navigation bar. From 720:
// the sidebar, the content (an inline page or the branch page) and, from 1100, the
// context rail inline; between 720 and 1099 the rail opens as an overlay from a handle
// at the right edge. The drawer slides in from the left edge in both layouts.
class RootScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMobileBelow = 720;
    static constexpr int kWideFrom = 1100;
    static constexpr int kRailAreaAnimationMs = 250;
    static inline const QString kLocalFolderFailure
        = QStringLiteral("Impossible d'ouvrir le dossier local. Verifiez les parametres.");
    static inline const QString kBrowserFailed
        = QStringLiteral("Le dossier courant n'a pas pu être ouvert : réessayez une fois la liste affichée.");
    static inline const QString kBrowserTimedOut
        = QStringLiteral("Le dossier courant n'est pas encore chargé : réessayez dans un instant.");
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

    // What the sidebar and the rail trigger; public so the drawer and shortcuts reuse them.
    void selectSidebarEntry(const QString& key);
    void selectDrive(const QString& driveId);
    void newFolder();
    void newDocument(BlankDocumentType type);
    void refreshCurrent();
    void openDrawer();
    // A page opened from the drawer lies over whatever the content area showed (branch
    // or inline page) until its back action, or any other navigation, closes it.
    void openOnTop(const QString& location);
    QWidget* topPage() const { return m_topPage; }
    // The back action of the pages the frame shows: closes the page opened on top, or
    // else returns to the files.
    void pageBack();
    // A full pass of the mirror, told by a desktop notification.
    QCoro::Task<> syncNow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout();
    void buildDesktop();
    void dropDesktop();
    void refreshRailArea();
    void animateRailArea(QWidget* area, int fromWidth);
    void placeOverlay();
    void refreshContent();
    void refreshSidebarDrives();
    void refreshSidebarActiveDrive();
    void onRailAction(ContextRail::Action action);
    ContextRail* makeRail(QWidget* parent);
    QList<ContextRail::Action> availableRailActions() const;
    void showInlinePage(const QString& key, std::optional<QString> selectKey);
    void dropInlinePage();
    void closeTopPage();
    // The drawer's locations: a branch root, or the page of an inline key ("/settings").
    bool hasLocation(const QString& location) const;
    void navigateFromDrawer(const QString& location);
    // Switches to the branch of a key, keeping the branch's current location; a key
    // the route table gives no branch leaves the branch as it is.
    void goBranch(const QString& key);
    void withReadyBrowser(std::function<void(FilesBrowserBloc&)> action);
    void askFolderName();
    void askDocumentName(BlankDocumentType type);
    void startGroupsRefresh();
    QCoro::Task<> refreshGroupsVisibility();
    QCoro::Task<> openLocalFolder();
    QCoro::Task<> announceAvailableUpdate();
    QCoro::Task<> askAndCreateFolder();
    QCoro::Task<> askAndCreateDocument(BlankDocumentType type);

    ShellNavigation& m_shell;
    RootScaffoldDependencies m_deps;
    QString m_selectedKey = QStringLiteral("home");
    bool m_showGroups = true;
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
    QPointer<WorkspaceSidebar> m_sidebar;
    QPointer<QWidget> m_sidebarDivider;
    std::unique_ptr<DrivesListCubit> m_drivesList;
    QPointer<QWidget> m_railArea;
    QPointer<QWidget> m_railHandle;
    QPointer<QWidget> m_narrowHandle;
    QPointer<QWidget> m_overlayCatcher;
    QPointer<ContextRail> m_overlayRail;
    BottomNavigationBar* m_bottomBar = nullptr;
    AppDrawer* m_drawer = nullptr;
    QWidget* m_edgeStrip = nullptr;
};

} // namespace korvane
