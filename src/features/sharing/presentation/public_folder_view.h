#pragma once

#include "features/sharing/application/public_folder_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvane {

class PublicFolderCubit;

// What the row menu of an entry offers, by the link's rights: nothing the link would
// refuse is ever listed.
QStringList publicEntryMenuActions(const PublicLinkRights& rights, const PublicFolderEntry& entry);
// The entries whose name holds `query` (case and surrounding spaces ignored).
QList<PublicFolderEntry> filterPublicEntries(const QList<PublicFolderEntry>& entries, const QString& query);
// "1 élément", "3 éléments"... as the count under the listing.
QString publicEntryCountText(int count);

// A shared folder as a visitor sees it: the folder's breadcrumb, a search field, the
// sorts, the listing as a table, and the actions the link allows (new folder, upload,
// ZIP download; rename, delete and download from an entry's menu). The view follows its
// holder while the folder stays shown.
class PublicFolderView : public QWidget {
    Q_OBJECT
public:
    PublicFolderView(PublicFolderCubit& cubit, QWidget* parent = nullptr);

    // The entries shown after the search.
    const QList<PublicFolderEntry>& shownEntries() const { return m_shown; }
    QTableWidget* table() const { return m_table; }
    // The row menu's entries for the row given.
    QStringList menuActionsForRow(int row) const;
    void runMenuAction(int row, const QString& action);

private:
    void refresh();
    void rebuildBreadcrumb(const PublicFolderReady& ready);
    void fillTable();
    void openRow(int row);
    void showRowMenu(const QPoint& position);
    QCoro::Task<> askNewFolder();
    QCoro::Task<> askUpload();
    QCoro::Task<> downloadZip();
    QCoro::Task<> askRename(PublicFolderEntry entry);
    QCoro::Task<> askDelete(PublicFolderEntry entry);
    QCoro::Task<> downloadEntry(PublicFolderEntry entry);
    void reportFailure(const std::exception_ptr& error);

    PublicFolderCubit& m_cubit;
    QLabel* m_title;
    QHBoxLayout* m_breadcrumb;
    QWidget* m_breadcrumbHost;
    QLineEdit* m_search;
    QComboBox* m_sort;
    QPushButton* m_newFolder;
    QPushButton* m_upload;
    QPushButton* m_zip;
    QLabel* m_uploading;
    QTableWidget* m_table;
    QLabel* m_count;
    QList<PublicFolderEntry> m_shown;
    QStringList m_shownPath;
};

} // namespace korvane
