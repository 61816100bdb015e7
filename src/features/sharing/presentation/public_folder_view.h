#pragma once

#include "features/sharing/application/public_folder_state.h"
#include "features/sharing/presentation/public_pages_context.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace korvane {

class PublicFolderCubit;
class PublicFolderHeader;
class PublicThumbnailCache;
class PublicThumbnailPictures;
class ShareDetailsPanel;

// What the row menu of an entry offers, by the link's rights: nothing the link would
// refuse is ever listed.
QStringList publicEntryMenuActions(const PublicLinkRights& rights);
// The entries whose lower-case name holds the lower-case query, as typed.
QList<PublicFolderEntry> filterPublicEntries(const QList<PublicFolderEntry>& entries, const QString& query);
// "1 élément", "3 éléments".
QString publicEntryCountText(qsizetype count);
// The label of a sort in the sort menu.
QString publicSortLabel(PublicFolderSort sort);
// The path of an entry of the folder shown, under the link's root.
QString publicEntryPath(const QStringList& segments, const QString& name);

// A shared folder as a visitor sees it: the header with the actions the link allows, the
// breadcrumb inside sub-folders, the search, the table or grid and the details panel. The
// view follows its holder while the folder stays shown and keeps its search, its mode
// and its panel across folders.
class PublicFolderView : public QWidget {
    Q_OBJECT
public:
    PublicFolderView(const PublicPagesContext& context, PublicFolderCubit& cubit, QWidget* parent = nullptr);

    const QList<PublicFolderEntry>& shownEntries() const { return m_shown; }
    QTableWidget* table() const { return m_table; }
    QListWidget* grid() const { return m_grid; }
    QStringList menuActionsForRow(int row) const;
    // Runs the action on the entry the row shows now.
    void runMenuAction(int row, const QString& action);
    void setGridMode(bool grid);
    void setDetailsShown(bool shown);
    // Back from the gallery to the folder it was opened from.
    void closeFile();
    // Whether the gallery is shown in the folder's place.
    bool isFileOpen() const;
    // The pictures decoded for the thumbnails; none without the application's cache.
    PublicThumbnailPictures* thumbnailPictures() const { return m_pictures; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The view-mode button for the mode, without refilling the rows.
    void showViewMode(bool grid);
    void rebuildBreadcrumb(const PublicFolderReady& ready);
    void fillContent();
    void requestVisiblePictures();
    void pictureFetched(const QString& cacheKey);
    void showPicture(const QString& key);
    // A row or tile clicked: its entry opens, and what opens ignores the rest of a
    // double click.
    void openClicked(int row);
    void openRowMenu(int row, const QToolButton* anchor);
    // The action on the entry of that folder, if the folder is still shown, the entry
    // still in it and the action still allowed; nothing otherwise.
    void runMenuActionOn(const QStringList& folder, const PublicFolderEntry& chosen, const QString& action);
    void openEntry(const PublicFolderEntry& entry);
    void openGallery(const PublicFolderReady& ready, const PublicFolderEntry& entry);
    QCoro::Task<> askNewFolder();
    QCoro::Task<> askUpload();
    QCoro::Task<> downloadZip();
    QCoro::Task<> askRename(PublicFolderEntry entry);
    QCoro::Task<> askMove(PublicFolderEntry entry);
    QCoro::Task<> askDelete(PublicFolderEntry entry);
    void reportOutcome(const std::exception_ptr& error, const QString& success, const QString& otherError);

    PublicPagesContext m_context;
    PublicFolderCubit& m_cubit;
    QStackedWidget* m_pages = nullptr;
    // The last file opened, as a page of its own over the window, while it shows.
    QPointer<QWidget> m_fileRoute;
    PublicFolderHeader* m_header;
    QPushButton* m_newFolder;
    QPushButton* m_upload;
    QPushButton* m_details;
    QPushButton* m_zip;
    QWidget* m_breadcrumbHost;
    QHBoxLayout* m_breadcrumb;
    QLineEdit* m_search;
    QToolButton* m_viewMode;
    QToolButton* m_sort;
    QProgressBar* m_progress;
    QStackedWidget* m_content;
    QTableWidget* m_table;
    QListWidget* m_grid;
    QLabel* m_empty;
    QHBoxLayout* m_row = nullptr;
    ShareDetailsPanel* m_panel = nullptr;
    PublicThumbnailCache* m_thumbnails = nullptr;
    PublicThumbnailPictures* m_pictures = nullptr;
    QTimer* m_pictureRequests = nullptr;
    // The pictures this listing asked the cache for.
    QSet<QString> m_askedPictures;
    QList<PublicFolderEntry> m_shown;
    QStringList m_crumbsFor;
    bool m_gridMode = false;
};

} // namespace korvane
