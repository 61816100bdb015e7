#pragma once

#include "features/files/presentation/files_browser_page_dependencies.h"
#include "shared_models/failure.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QStackedLayout;

namespace korvane {

class AppButton;
class AppIconButton;
class BreadcrumbsBar;
class FilesBrowserActions;
class FilesBrowserAppBar;
class FilesBrowserUploads;
class FilesDetailSidePanel;
class FilesDetailsDock;
class FolderTitleLabel;
class FilesGridView;
class ViewCrossFade;
class FilesListView;
class SectionViewToggle;
class NavHistoryButtons;
struct DriveItem;

// The file browser: the open folder of the active drive with its header, path and
// history buttons, the sortable list, the selection and the keyboard (Esc, Ctrl+A, F5,
// Alt+Left, Alt+Right, Backspace). Without an active drive it shows the drive selector;
// while the drive or the root loads, a placeholder; on failure, the failure.
class FilesBrowserPage : public QWidget {
    Q_OBJECT
public:
    explicit FilesBrowserPage(FilesBrowserPageDependencies deps, QWidget* parent = nullptr);
    ~FilesBrowserPage() override;

    SelectionCubit& selection() const { return *m_selection; }
    FilesBrowserActions& actions() const { return *m_actions; }

    // The content area's width from which the summary panel shows at the right.
    static constexpr int kSidePanelMinWidth = 1400;
    // The window width from which details dock beside the listing instead of a dialog.
    static constexpr int kDetailsMinWindowWidth = 1200;

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class BodyKind { None, DriveError, DriveSelector, DriveLoading, Browser };
    enum class BrowserKind { None, Loading, Error, Loaded };

    QWidget* buildBrowserBody();
    QWidget* buildLoadedContent();
    void installShortcuts();
    void renderDrive();
    void renderBrowser();
    void renderAppBar();
    void renderLoaded();
    void setBody(BodyKind kind, QWidget* body);
    void setBrowserBody(BrowserKind kind, QWidget* body);
    void openRootWhenNeeded();
    void open(const DriveItem& item);
    void selectAllLoaded();
    void applyFilter();
    std::optional<QString> ownerLabel() const;
    void showSelectionMoreMenu(QWidget* anchor);
    QWidget* wrapForDrops(QWidget* body);
    void refreshAfterUpload(const QString& driveId, const QString& parentId);
    void openCreatedDocument(const DriveItem& item);
    // The folder just made in the folder shown: selected, the current row of the view on
    // screen, and the keyboard's focus there when the page holds it (once listed).
    void selectCreatedFolder(const DriveItem& item);
    bool showCreatedFolder();
    std::optional<DriveItem> folderAtGlobalPosition(const QPoint& globalPosition) const;
    // A dragged item dropped onto a folder of the listing or a crumb of the path.
    void moveByDrop(const DriveItem& item, const QString& folderId, const QString& folderName);
    void placeSidePanel();
    bool dockDetails(const std::optional<DriveItem>& item, int tabIndex);
    bool hasRoomForDetailsDock() const;
    void toggleDetails();

    FilesBrowserPageDependencies m_deps;
    std::unique_ptr<SelectionCubit> m_selection;
    FilesBrowserAppBar* m_appBar = nullptr;
    AppIconButton* m_detailsButton = nullptr;
    FilesBrowserUploads* m_uploads = nullptr;
    FilesBrowserActions* m_actions = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_body = nullptr;
    BodyKind m_bodyKind = BodyKind::None;
    QWidget* m_browserBody = nullptr;
    QStackedLayout* m_browserStack = nullptr;
    QWidget* m_browserContent = nullptr;
    BrowserKind m_browserKind = BrowserKind::None;
    QWidget* m_loadedContent = nullptr;
    QWidget* m_folderHeader = nullptr;
    QWidget* m_rootHeader = nullptr;
    QWidget* m_homeGallery = nullptr;
    AppButton* m_parentButton = nullptr;
    NavHistoryButtons* m_folderHistory = nullptr;
    NavHistoryButtons* m_rootHistory = nullptr;
    FolderTitleLabel* m_folderTitle = nullptr;
    BreadcrumbsBar* m_breadcrumbs = nullptr;
    QWidget* m_emptyFolder = nullptr;
    // The categories chosen in the sidebar leave nothing of the folder to show.
    FilesListView* m_list = nullptr;
    FilesGridView* m_grid = nullptr;
    ViewCrossFade* m_viewFade = nullptr;
    FilesDetailSidePanel* m_sidePanel = nullptr;
    FilesDetailsDock* m_detailsDock = nullptr;
    SectionViewToggle* m_rootToggle = nullptr;
    SectionViewToggle* m_folderToggle = nullptr;
    bool m_openRootPosted = false;
    // Raised each time the share dialog changed something; the docked details panel
    // reloads its "Partages" tab when it changes.
    int m_detailsRefresh = 0;
    // The folder last shown, as drive and item ids.
    std::optional<std::pair<QString, QString>> m_shownFolder;
    // The folder just made, until the listing shows it.
    std::optional<DriveItem> m_createdFolder;
    // The failure on screen, so a repeated render does not announce it again.
    std::optional<Failure> m_shownError;
};

} // namespace korvane
