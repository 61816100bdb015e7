#pragma once

#include "design_system/feedback/sync_badge.h"
#include "design_system/theme/app_theme.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QImage;

namespace korvane {

class Clock;
class SelectionState;
struct ThumbnailState;
struct DriveItem;

// Draws one drive item as a row of the file list and reports the gestures on it; it
// decides nothing itself. Two layouts: the table row (lead, name, owner, date, size and
// the badges of the actions cell) and the compact two-line row of narrow windows. Rows
// are painted, never made of widgets, so a folder of thousands of items costs only
// the rows on screen. Names and every other text of the service are drawn as plain text.
class FileListTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTableRowHeight = 64;
    static constexpr int kCompactRowHeight = 64;
    static constexpr int kCompactRowGap = 4;

    struct Layout {
        bool table = true;
        bool showOwnerColumn = false;
        bool showSizeColumn = false;
        std::optional<QString> ownerLabel;
    };

    FileListTile(const Clock& clock, QObject* parent = nullptr);

    void setLayout(const Layout& layout) { m_layout = layout; }
    const Layout& layout() const { return m_layout; }
    void setTheme(const AppTheme& theme) { m_theme = theme; }
    // The selection the rows show; null shows none selected.
    void setSelection(const SelectionState* selection) { m_selection = selection; }
    void setPinned(QSet<QString> pinned) { m_pinned = std::move(pinned); }
    // The share shortcut beside "Plus d'actions" while the row's extras show; none
    // unless offered.
    void setShareOffered(bool offered) { m_shareOffered = offered; }
    // What a compact row shows as its picture: the loaded thumbnail state and decoded
    // image of an item at a side, either null. Without it compact rows show the icons.
    struct Thumbnail {
        const ThumbnailState* state = nullptr;
        const QImage* image = nullptr;
    };
    using ThumbnailSource = std::function<Thumbnail(const DriveItem& item, int side)>;
    void setThumbnailSource(ThumbnailSource source) { m_thumbnailOf = std::move(source); }
    // The folder a dragged item hovers over, outlined; none outlines nothing.
    void setDropTargetId(std::optional<QString> id) { m_dropTargetId = std::move(id); }
    // The row of this item leaves its name out: the in-place rename field stands there,
    // and its translucent frame would show the old name through.
    void setRenamingItemId(std::optional<QString> itemId) { m_renamingId = std::move(itemId); }

    // What the row shows for an item (exposed for the owner and for tests of the rules).
    static std::optional<badge::SyncState> syncBadgeStateFor(const DriveItem& item);
    static QString sizeText(const DriveItem& item);
    static QString ownerText(const DriveItem& item, const std::optional<QString>& ownerLabel);
    // The "Plus d'actions" button of a row in viewport coordinates: always on a table
    // row, in the hover cluster of a compact row (hovered or selected); empty when none.
    QRect moreButtonRect(const DriveItem& item, const QRect& row, bool hovered) const;
    // The share shortcut ("Partager") just before it, while hovered or selected; empty
    // when none.
    QRect shareButtonRect(const DriveItem& item, const QRect& row, bool hovered) const;
    // How opaque a compact row's hover cluster is drawn at the monotonic instant nowMs:
    // it fades in over kClusterFadeMs once the row's extras become visible and out once
    // they no longer are, and a reversal mid-way starts from the opacity reached.
    static constexpr int kClusterFadeMs = 150;
    qreal clusterOpacity(const QString& itemId, bool extrasVisible, qint64 nowMs) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

Q_SIGNALS:
    // A press and release on the row, outside the selection mark.
    void tapped(int row, Qt::KeyboardModifiers modifiers);
    void selectionMarkTapped(int row);
    void contextMenuRequested(int row, const QPoint& globalPosition);
    void shareRequested(int row);

private:
    struct Badge {
        QRectF rect;
        QString tooltip;
    };

    bool isSelected(const DriveItem& item) const;
    bool selectionMode() const;
    bool showsSelectionMark(const DriveItem& item, bool hovered) const;
    QRect leadRect(const QRect& row) const;
    QRect contentRect(const QRect& row) const;
    QList<Badge> badges(const DriveItem& item, const QRect& row, bool hovered) const;
    void paintBadges(QPainter& painter, const DriveItem& item, const QRect& row, bool hovered) const;
    void paintMoreButton(
        QPainter& painter, const DriveItem& item, const QRect& row, bool hovered, qreal opacity = 1.0) const;
    void paintShareButton(
        QPainter& painter, const DriveItem& item, const QRect& row, bool hovered, qreal opacity = 1.0) const;
    void paintLead(QPainter& painter, const DriveItem& item, const QRect& lead, bool hovered) const;
    void paintTableRow(QPainter& painter, const DriveItem& item, const QRect& row, bool hovered, bool first) const;
    void paintCompactRow(QPainter& painter, const DriveItem& item, const QRect& row, bool hovered) const;

    const Clock& m_clock;
    Layout m_layout;
    // The application's theme until the view sets its own: building a theme from its
    // seed is costly, and the view replaces it at once.
    AppTheme m_theme = AppTheme::of(nullptr);
    const SelectionState* m_selection = nullptr;
    QSet<QString> m_pinned;
    bool m_shareOffered = false;
    ThumbnailSource m_thumbnailOf;
    std::optional<QString> m_dropTargetId;
    std::optional<QString> m_renamingId;
    QPersistentModelIndex m_pressed;
    // The compact rows whose cluster is shown or fading, by item id: whether it is heading
    // to visible and the instant its fade would have started from nothing.
    struct ClusterFade {
        bool visible = false;
        qint64 since = 0;
    };
    mutable QHash<QString, ClusterFade> m_clusterFades;
    mutable bool m_fadeFrameQueued = false;
    // Animation time, apart from the injected clock, which may stand still in previews.
    QElapsedTimer m_motionTime;
    bool clusterFading(const QString& itemId, qint64 nowMs) const;
};

} // namespace korvane
