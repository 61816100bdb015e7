#pragma once

#include "core/common/lifetime_guard.h"
#include "features/files/domain/file_filter_engine.h"
#include "shared_models/drive_item.h"

#include <QHash>
#include <QList>
#include <memory>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class QLabel;
class QListView;

namespace korvane {

class Clock;
class FileListTile;
class InlineRenameField;
class FilesListModel;
class FilesSortCubit;
class SelectionCubit;
class SortableColumnHeader;
class ThumbnailImages;
class ThumbnailLoader;
class ThumbnailRequest;

// The open folder's items as a list: a table with a sortable header from 600 px of
// width (the owner column from 760, the size column from 640), a compact list below.
// Items pass the type filter, are sorted by the application's sort order, folders
// first. Shift+click adds a range from the last clicked item; Ctrl (or Cmd) toggles, and
// so does a plain click while a selection is in progress; otherwise a click opens.
class FilesListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableMinWidth = 600;
    static constexpr int kSizeColumnMinWidth = 640;
    static constexpr int kOwnerColumnMinWidth = 760;
    static constexpr int kThumbnailLookAhead = 800;

    FilesListView(FilesSortCubit& sort, SelectionCubit& selection, const Clock& clock, QWidget* parent = nullptr);

    // The folder's items as loaded, and whether the folder is the drive's root.
    void setFolder(const QList<DriveItem>& items, bool atRoot);
    void setFilter(const FileFilterEngine& filter);
    // "Moi" when the drive is the signed-in user's own, else none.
    void setOwnerLabel(const std::optional<QString>& label);
    // The items kept on this device, marked on their rows.
    void setPinned(const QSet<QString>& pinnedIds);
    // The rows' share shortcut; none unless offered.
    void setShareOffered(bool offered);
    // The compact rows' pictures; without a loader they show the type icons.
    void setThumbnails(ThumbnailLoader* loader);
    // Thumbnails currently requested (the compact rows on screen and just beyond).
    qsizetype liveThumbnails() const { return m_thumbnails.size(); }

    // What the list shows, in display order (after the type filter).
    const QList<DriveItem>& displayedItems() const;
    // The item whose name is edited in place; none closes the field.
    void setRenamingItemId(const std::optional<QString>& itemId);
    InlineRenameField* renameField() const;
    // The row under a global position (a drop's), if any.
    std::optional<DriveItem> itemAtGlobalPosition(const QPoint& globalPosition) const;
    bool isTable() const { return m_table; }
    // The row at the top of the viewport, and the keyboard's current row.
    std::optional<QString> topItemId() const;
    std::optional<QString> currentItemId() const;
    // Where the grid stood when the user switches to the list: the item at the top of
    // its viewport is the top row here, the current item becomes the current row and is
    // scrolled into view. The selection is shared and stays as it is.
    void showPlace(const std::optional<QString>& topItemId, const std::optional<QString>& currentItemId);
    // The rows' view, where the keyboard works in the list.
    QWidget* rowsView() const;

Q_SIGNALS:
    void openRequested(const korvane::DriveItem& item);
    void contextMenuRequested(const korvane::DriveItem& item, const QPoint& globalPosition);
    void shareRequested(const korvane::DriveItem& item);
    void renameSubmitted(const korvane::DriveItem& item, const QString& newName);
    void renameCancelled();
    // An item was dropped on a folder of the list.
    void moveRequested(const korvane::DriveItem& item, const korvane::DriveItem& folder);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void keepCurrentRow(const std::optional<DriveItem>& previous, int previousRow);
    void applyLayout();
    void placeHeaderTitles();
    void fitHeights();
    void onTapped(int row, Qt::KeyboardModifiers modifiers, bool byPointer);
    int rowAfterKey(int row, int key) const;
    void extendSelectionTo(int row);
    void onSelectionMarkTapped(int row);
    void refreshTheme();
    void placeRenameField();
    bool handleDrag(QEvent* event);
    void syncThumbnails();
    void setDropTarget(const std::optional<QString>& folderId);

    FilesSortCubit& m_sort;
    SelectionCubit& m_selection;
    QList<DriveItem> m_items;
    FileFilterEngine m_filter;
    bool m_atRoot = true;
    bool m_table = true;
    // A turn of the event loop is asked for to put the rest of the rows in order.
    bool m_orderPending = false;
    std::optional<QString> m_anchor;
    QLabel* m_section;
    QWidget* m_frame;
    QWidget* m_header;
    SortableColumnHeader* m_nameTitle;
    QLabel* m_ownerTitle;
    SortableColumnHeader* m_dateTitle;
    SortableColumnHeader* m_sizeTitle;
    QListView* m_rows;
    FilesListModel* m_model;
    FileListTile* m_tile;
    std::optional<QString> m_renamingId;
    QPointer<InlineRenameField> m_renameField;
    // The row a left press started on, for dragging it.
    int m_pressRow = -1;
    QPoint m_pressPosition;
    std::optional<QString> m_dropTarget;
    ThumbnailLoader* m_loader = nullptr;
    ThumbnailImages* m_images = nullptr;
    QHash<QString, std::shared_ptr<ThumbnailRequest>> m_thumbnails;
    // A drag runs its own event loop, during which the view may be destroyed.
    LifetimeGuard m_guard;
};

} // namespace korvane
