#pragma once

#include "core/common/lifetime_guard.h"
#include "design_system/support/press_and_hold.h"
#include "features/files/domain/file_filter_engine.h"
#include "features/files/presentation/files_grid_layout.h"
#include "features/files/presentation/item_card.h"
#include "shared_models/drive_item.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <memory>
#include <optional>

namespace korvane {

class CardTransitions;
class InlineRenameField;
class SectionViewToggle;
class SelectionCubit;
class ThumbnailImages;
class ThumbnailLoader;
class ThumbnailRequest;
class ViewModeCubit;

// The open folder as a grid of cards, in the order the browser gives (folders, then
// files; the grid does not sort). At the drive's root one grid of compact tiles; below
// it a "Dossiers" section of compact tiles and a "Fichiers" section of square cards
// with previews, whose header carries the list/grid toggle. Columns follow the window
// width. Only the cards on screen (and 500 px beyond) are painted and get thumbnails.
// Clicks follow the rules of the list: Shift adds a range, Ctrl (or Cmd) or a selection
// in progress toggles, a plain click opens. An item can be dragged onto a folder of the
// grid, which asks for the move; nothing can be dragged while a selection is in
// progress. A long press opens the item's menu. From the keyboard the arrows move the
// current card by column and row, Shift extends the selection, Space toggles the
// current card, Enter activates it as a click does and the menu key shows its menu.
class FilesGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kSpacing = FilesGridLayout::kSpacing;
    static constexpr int kMargin = FilesGridLayout::kMargin;
    static constexpr int kHeaderHeight = FilesGridLayout::kHeaderHeight;
    static constexpr int kLookAhead = 500;
    static constexpr qreal kCompactRatio = FilesGridLayout::kCompactRatio;

    // The loader may be null: the cards then show the type icons.
    FilesGridView(
        SelectionCubit& selection, ViewModeCubit& viewMode, ThumbnailLoader* thumbnails, QWidget* parent = nullptr);
    ~FilesGridView() override;

    void setFolder(const QList<DriveItem>& items, bool atRoot);
    void setFilter(const FileFilterEngine& filter);
    void setPinned(const QSet<QString>& pinnedIds);
    void setShareOffered(bool offered);
    void setRenamingItemId(const std::optional<QString>& itemId);

    // What the grid shows, in its order: the folders, then the files.
    const QList<DriveItem>& displayedItems() const { return m_shown; }
    int columnCount() const { return m_columns; }
    // The card of an item in viewport coordinates; empty when it is not listed.
    QRect cardRect(const QString& itemId) const;
    std::optional<DriveItem> itemAt(const QPoint& viewportPosition) const;
    InlineRenameField* renameField() const;
    // Thumbnails currently requested (the cards on screen and just beyond).
    qsizetype liveThumbnails() const { return m_thumbnails.size(); }
    // Which sections show: "Dossiers", "Fichiers"; none at the root. Known while the
    // grid is hidden too.
    QStringList sectionTitles() const;
    // The keyboard's current card.
    std::optional<QString> currentItemId() const { return m_current; }
    // The first card at the top of the viewport; none while hidden (nothing laid out).
    std::optional<QString> topItemId() const;
    // Where the other view stood when the user switches to this one: the item at the top
    // of its viewport is at the top here (its row), the current item becomes this view's
    // current card and is scrolled into view. Kept for the next showing while hidden.
    void showPlace(const std::optional<QString>& topItemId, const std::optional<QString>& currentItemId);
    // Cards laid out (none while the grid is hidden).
    qsizetype cardCount() const { return m_layout.cells.size(); }

Q_SIGNALS:
    void openRequested(const korvane::DriveItem& item);
    void contextMenuRequested(const korvane::DriveItem& item, const QPoint& globalPosition);
    void shareRequested(const korvane::DriveItem& item);
    void renameSubmitted(const korvane::DriveItem& item, const QString& newName);
    void renameCancelled();
    void moveRequested(const korvane::DriveItem& item, const korvane::DriveItem& folder);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    using Cell = FilesGridLayout::Cell;
    using Section = FilesGridLayout::Section;

    void rebuild();
    void preloadStatuses();
    void relayout();
    void syncThumbnails();
    void placeOverlays();
    const Cell* cellAt(const QPoint& viewportPosition) const;
    const Cell* cellOf(const QString& itemId) const;
    ItemCard::Flags flagsFor(const DriveItem& item) const;
    QRect toViewport(const QRect& content) const;
    // `clicked`: the card's place in the viewport when the pointer tapped it.
    void onTap(const DriveItem& item, Qt::KeyboardModifiers modifiers, const std::optional<QRect>& clicked);
    void startDrag(const Cell& cell, const QPoint& grabOffset);
    void setDropTarget(const std::optional<QString>& folderId);
    void onLongPress();
    void moveCurrent(const Cell& to, Qt::KeyboardModifiers modifiers);
    void ensureVisible(const Cell& cell);

    SelectionCubit& m_selection;
    ViewModeCubit& m_viewMode;
    QPointer<ThumbnailLoader> m_loader;
    ThumbnailImages* m_images;
    QList<DriveItem> m_items;
    QList<DriveItem> m_shown;
    FileFilterEngine m_filter;
    bool m_atRoot = true;
    bool m_shareOffered = false;
    // The items changed while the grid was hidden: their states are asked for once shown.
    bool m_preloadDue = false;
    QSet<QString> m_pinned;
    int m_columns = 2;
    FilesGridLayout m_layout;
    QHash<QString, std::shared_ptr<ThumbnailRequest>> m_thumbnails;
    std::optional<QString> m_anchor;
    std::optional<QString> m_hovered;
    std::optional<QString> m_pressedId;
    QPoint m_pressPosition;
    std::optional<QString> m_dragging;
    std::optional<QString> m_dropTarget;
    std::optional<QString> m_renamingId;
    std::optional<QString> m_current;
    struct Place {
        std::optional<QString> topItemId;
        std::optional<QString> currentItemId;
    };
    std::optional<Place> m_pendingPlace;
    PressAndHold m_longPress;
    CardTransitions* m_transitions;
    QPointer<InlineRenameField> m_renameField;
    SectionViewToggle* m_toggle;
    // A drag runs its own event loop, during which the view may be destroyed.
    LifetimeGuard m_guard;
};

} // namespace korvane
