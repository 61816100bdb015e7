/*
 * Draws one drive item per list row and turns mouse events on that row into signals, keeping no
 * widgets per row. Painting, clicks and tooltips all derive their rectangles from the same
 * geometry helpers, so a change to one of these moves the drawn button and its hit area together.
 * paint() picks the table or the compact layout; the compact one also runs a fade for its share
 * and more buttons, whose progress lives in mutable members updated while painting. Layout,
 * selection, pins and theme are plain stored state, and setting them does not repaint: the owner
 * must refresh the view afterwards.
 */
#include "features/files/presentation/file_list_tile.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/format_bytes.h"
#include "core/utils/french_short_date.h"
#include "core/utils/table_date_fr.h"
#include "design_system/color/color_scheme.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/motion.h"
#include "features/files/application/selection_state.h"
#include "features/files/presentation/file_icons.h"
#include "features/files/presentation/file_list_columns.h"
#include "features/files/presentation/file_thumbnail_painter.h"
#include "features/files/presentation/files_list_model.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QtMath>

namespace korvane {

namespace {

constexpr int kCompactSidePadding = 16;
// helpEvent() grows badge rectangles by 2 px on each side, so a gap of 4 is the smallest that
// keeps the hit areas of two neighbours from overlapping.
constexpr int kTableBadgeGap = 4;
constexpr int kCompactBadgeGap = 6;
// The row's "Plus d'actions": a compact icon button on a table row, the hover
// cluster's button on a compact row.
constexpr int kTableMoreButton = 28;
// Also the side of the share button, in both layouts.
constexpr int kCompactMoreButton = 28;
const QString kMoreActions = QStringLiteral("Plus d'actions");
// Stands for a missing size or owner. paintTableRow() compares against it, so that a folder
// without a size gets no lone dash under its name.
const QString kNoValue = QStringLiteral("—");

// A badge before it has a place. When sync is set, SyncBadge draws it and glyph and color go
// unused; otherwise AppIcon draws glyph in color. size is the side in pixels and drives the layout
// in badges().
struct BadgeSpec {
    AppIconGlyph glyph = AppIconGlyph::None;
    QColor color;
    int size = 16;
    QString tooltip;
    std::optional<badge::SyncState> sync;
};

// Builds the badges in their left-to-right order. badges() and paintBadges() each call this and
// pair the results by index, so the outcome must depend on nothing but the arguments.
QList<BadgeSpec> badgeSpecsOf(const DriveItem& item, bool pinned, bool compact, const ColorScheme& scheme)
{
    QList<BadgeSpec> specs;
    if (pinned)
        specs.append(
            { AppIconGlyph::OfflinePin, scheme.primary, 16, QStringLiteral("Gardé sur cet appareil (hors ligne)") });
    else
        specs.append({ AppIconGlyph::Cloud, scheme.onSurfaceVariant, 16, QStringLiteral("En ligne uniquement") });
    if (item.shared)
        specs.append({ AppIconGlyph::Group, scheme.primary, 16, QStringLiteral("Partagé") });
    // Folders are not scanned: their status says nothing.
    if (!item.isFolder()) {
        // One status badge at most, the gravest first: a file that is Flagged and whose scan is
        // Clean gets the warning, not the check mark, and an Infected one gets the block sign
        // whatever its DLP status.
        if (item.dlpStatus == DlpStatus::Blocked || item.scanStatus == ScanStatus::Infected)
            specs.append({ AppIconGlyph::Block, scheme.error, 18, QStringLiteral("Bloque") });
        else if (item.dlpStatus == DlpStatus::Flagged)
            specs.append({ AppIconGlyph::WarningAmber, QColor(0xFF, 0x98, 0x00), 18, QStringLiteral("DLP") });
        else if (item.scanStatus == ScanStatus::Pending || item.scanStatus == ScanStatus::Scanning)
            specs.append({ AppIconGlyph::HourglassTop, scheme.outline, 18, QStringLiteral("Scan...") });
        else if (item.scanStatus == ScanStatus::Clean)
            specs.append({ AppIconGlyph::Verified, QColor(0x43, 0xA0, 0x47), 18, QStringLiteral("OK") });
    }
    // Applies to folders too, unlike the scan badges above.
    if (const std::optional<badge::SyncState> sync = FileListTile::syncBadgeStateFor(item)) {
        BadgeSpec badge;
        badge.size = compact ? 14 : 16;
        badge.tooltip = SyncBadge::tooltip(*sync);
        badge.sync = sync;
        specs.append(badge);
    }
    return specs;
}

// Draws one line of plain text, cut with an ellipsis at the width of the rectangle. A rectangle
// squeezed to no width draws nothing, which callers rely on in narrow rows.
void drawElided(QPainter& painter, const QRect& rect, const QString& text, const TextStyle& style, const QColor& color,
    int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    if (rect.width() <= 0)
        return;
    painter.setFont(style.font);
    painter.setPen(color);
    // Measured after setFont(), since the painter's metrics follow its current font.
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, flags | Qt::TextSingleLine, shown);
}

bool isElidedIn(const QFont& font, const QString& text, int width)
{
    return QFontMetrics(font).horizontalAdvance(text) > width;
}

} // namespace

// The clock is kept by reference and must outlive the delegate. It is used for the table dates;
// the fades run on m_motionTime instead.
FileListTile::FileListTile(const Clock& clock, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_clock(clock)
{
    // Started here because elapsed() has no defined result on a timer that was never started, and
    // the first compact row painted may read it.
    m_motionTime.start();
}

// The server-side status wins over local changes: an item in Conflict that is also localDirty
// shows the conflict. localDirty matters for Synced and Unknown, where it turns no badge into a
// pending one.
std::optional<badge::SyncState> FileListTile::syncBadgeStateFor(const DriveItem& item)
{
    switch (item.syncStatus) {
    case ItemSyncStatus::Conflict:
        return badge::SyncState::conflict;
    case ItemSyncStatus::Error:
        return badge::SyncState::failed;
    case ItemSyncStatus::Pending:
        return badge::SyncState::pending;
    case ItemSyncStatus::Synced:
    case ItemSyncStatus::Unknown:
        break;
    }
    if (item.localDirty)
        return badge::SyncState::pending;
    return std::nullopt;
}

// A folder of size 0 shows the dash, while an empty file still goes through formatBytes().
QString FileListTile::sizeText(const DriveItem& item)
{
    if (item.isFolder() && item.size < 1)
        return kNoValue;
    return formatBytes(item.size);
}

// A label set on the layout applies to every row and hides the shared wording, even if the label
// is an empty string.
QString FileListTile::ownerText(const DriveItem& item, const std::optional<QString>& ownerLabel)
{
    if (ownerLabel)
        return *ownerLabel;
    return item.shared ? QStringLiteral("Partagé") : kNoValue;
}

// The selection is a borrowed pointer: whoever sets it must keep it alive or set null, which reads
// as nothing selected.
bool FileListTile::isSelected(const DriveItem& item) const
{
    return m_selection && m_selection->contains(item.id);
}

bool FileListTile::selectionMode() const
{
    return m_selection && !m_selection->isEmpty();
}

// Once one item is selected, every row shows a mark. Hovering alone brings it up on compact rows
// but not on table rows. editorEvent() asks the same question, so a click on the lead counts as a
// mark click when a mark is due there.
bool FileListTile::showsSelectionMark(const DriveItem& item, bool hovered) const
{
    return selectionMode() || isSelected(item) || (!m_layout.table && hovered);
}

// The part of the row that is drawn on. A compact row is 68 px tall with its gap, and the lower 4
// px are left empty to separate it from the next one.
QRect FileListTile::contentRect(const QRect& row) const
{
    return m_layout.table ? row : row.adjusted(0, 0, 0, -kCompactRowGap);
}

QRect FileListTile::leadRect(const QRect& row) const
{
    const QRect content = contentRect(row);
    const int left = content.left() + (m_layout.table ? FileListColumns::kPadding : kCompactSidePadding);
    // QRect::center() rounds down for an even height, hence the + 1: in a 64 px row from 0 the
    // center is 31, so the lead starts at 31 - 20 + 1 = 12 and leaves 12 px above and below.
    return QRect(left, content.center().y() - FileListColumns::kLeadSide / 2 + 1, FileListColumns::kLeadSide,
        FileListColumns::kLeadSide);
}

// No width of its own: a list view makes its rows as wide as its viewport is now. A width
// taken from the view's size is measured once for all rows and kept until the rows are laid
// out again, which the view does not do when only its width shrinks (a scroll bar coming,
// the details panel opening beside it); the view draws each row cut to the viewport but
// hands events the row's full width, so "Plus d'actions" was hit further right than drawn
// and a click on it fell on the row.
QSize FileListTile::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The compact gap is part of the row height here and contentRect() takes it off again; the two
    // must change together.
    const int height = m_layout.table ? kTableRowHeight : kCompactRowHeight + kCompactRowGap;
    return QSize(0, height);
}

void FileListTile::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast fails for a proxy model placed in between, and the row then stays blank; the click
    // and tooltip handlers depend on the same cast.
    const auto* model = qobject_cast<const FilesListModel*>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const DriveItem& item = model->itemAt(index.row());
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_layout.table)
        paintTableRow(*painter, item, option.rect, hovered, index.row() == 0);
    else
        paintCompactRow(*painter, item, option.rect, hovered);
    // Checked after the row is painted, because paintCompactRow() is what starts or reverses the
    // fade through clusterOpacity().
    if (!m_layout.table && clusterFading(item.id, m_motionTime.elapsed()) && !m_fadeFrameQueued) {
        // The view repaints on hover changes only: the fade asks for its next frames.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
            // One timer serves all fading rows, as it updates the whole viewport; the flag keeps
            // each of them from queuing its own. Passing this as context drops the call if the
            // delegate is destroyed first, and the QPointer covers a viewport that is gone.
            m_fadeFrameQueued = true;
            QTimer::singleShot(16, this, [this, viewport = QPointer<QWidget>(view->viewport())] {
                m_fadeFrameQueued = false;
                if (viewport)
                    viewport->update();
            });
        }
    }
    // The focus ring appears when focus last moved by keyboard, not after a mouse click.
    if (option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange)) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_theme.colors().primary, 1.5));
        painter->drawRoundedRect(QRectF(contentRect(option.rect)).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    }
    // Painted last so the outline lies over the row. The 1 px inset puts the outer edge of the 2
    // px pen on the edge of the content. An unset target equals no id.
    if (m_dropTargetId == item.id) {
        QPainterPath target;
        target.addRoundedRect(QRectF(contentRect(option.rect)).adjusted(1, 1, -1, -1), 8, 8);
        painter->fillPath(target, withAlpha(m_theme.colors().primary, 0.08));
        painter->setPen(QPen(m_theme.colors().primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(target);
    }
    painter->restore();
}

void FileListTile::paintLead(QPainter& painter, const DriveItem& item, const QRect& lead, bool hovered) const
{
    const ColorScheme& scheme = m_theme.colors();
    const QRectF mark(lead.center().x() - 11.5, lead.center().y() - 11.5, 24, 24);
    // The mark replaces the picture or icon instead of covering it, so the lead never shows both.
    if (showsSelectionMark(item, hovered)) {
        if (isSelected(item))
            AppIcon::paint(painter, AppIconGlyph::CheckCircle, mark, scheme.primary);
        else
            AppIcon::paint(painter, AppIconGlyph::RadioUnchecked, mark, scheme.outline);
        return;
    }
    // Folders, and rows without a thumbnail source, pass a null state and image. The source is
    // asked at the lead's side, 40 px, during painting, so it has to answer quickly.
    if (!m_layout.table) {
        // The compact row's picture: the thumbnail, its type icon until one is loaded.
        const Thumbnail thumbnail
            = m_thumbnailOf && !item.isFolder() ? m_thumbnailOf(item, lead.width()) : Thumbnail {};
        FileThumbnailPainter::Input input;
        input.item = &item;
        input.rect = QRectF(lead);
        input.radius = 8;
        input.labelAllowed = true;
        if (item.isFolder())
            input.iconColor = folderColor(scheme);
        input.state = thumbnail.state;
        input.image = thumbnail.image;
        FileThumbnailPainter::paint(painter, input, scheme);
        return;
    }
    const QColor color = fileTypeColor(item, scheme);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(color, 0.1));
    painter.drawRoundedRect(QRectF(lead), 8, 8);
    AppIcon::paint(painter, fileIconFor(item), mark, color);
}

// On a table row the rectangle ignores hovered. On a compact row it is empty unless the row is
// hovered or selected, so callers pass hovered as true to ask where the button would be, as the
// fade-out and the click handler do.
QRect FileListTile::moreButtonRect(const DriveItem& item, const QRect& row, bool hovered) const
{
    const QRect content = contentRect(row);
    if (m_layout.table) {
        // Column offsets count from the left edge of the table, so row.left() is added to reach
        // viewport coordinates.
        const int right
            = FileListColumns::compute(row.width(), m_layout.showOwnerColumn, m_layout.showSizeColumn).actionsLeft
            + row.left() + FileListColumns::kActionsWidth;
        // As tall as the row less a margin: a three-dot glyph is a small thing to aim at.
        return QRect(right - kTableMoreButton, content.top() + 6, kTableMoreButton, content.height() - 12);
    }
    if (!hovered && !isSelected(item))
        return {};
    const int right = content.right() + 1 - kCompactSidePadding;
    return QRect(right - kCompactMoreButton, content.center().y() - kCompactMoreButton / 2 + 1, kCompactMoreButton,
        kCompactMoreButton);
}

// Unlike the more button, this one needs hover or selection on table rows as well. It is placed
// directly against the left edge of the more button, without a gap.
QRect FileListTile::shareButtonRect(const DriveItem& item, const QRect& row, bool hovered) const
{
    if (!m_shareOffered || (!hovered && !isSelected(item)))
        return {};
    const QRect more = moreButtonRect(item, row, hovered);
    if (more.isEmpty())
        return {};
    const int side = kCompactMoreButton;
    return QRect(more.left() - side, more.center().y() - side / 2, side, side);
}

// Places the badges leftwards from the share button, else from the more button, else from the side
// padding. A table row has badges only while hovered or selected; a compact row has them at all
// times.
QList<FileListTile::Badge> FileListTile::badges(const DriveItem& item, const QRect& row, bool hovered) const
{
    QList<Badge> placed;
    const bool compact = !m_layout.table;
    if (!compact && !hovered && !isSelected(item))
        return placed;
    const QList<BadgeSpec> specs = badgeSpecsOf(item, m_pinned.contains(item.id), compact, m_theme.colors());
    const QRect content = contentRect(row);
    const int gap = compact ? kCompactBadgeGap : kTableBadgeGap;
    const QRect share = shareButtonRect(item, row, hovered);
    const QRect more = share.isEmpty() ? moreButtonRect(item, row, hovered) : share;
    qreal right = compact ? content.right() + 1 - kCompactSidePadding
                          : FileListColumns::compute(row.width(), m_layout.showOwnerColumn, m_layout.showSizeColumn)
                                .actionsLeft
            + row.left() + FileListColumns::kActionsWidth;
    if (!more.isEmpty())
        right = more.left() - gap;
    // Walks from the last badge to the first and prepends, so the result keeps the order of the
    // specs. In an idle compact row from 0 to 400, the right edge is 384: an 18 px status badge
    // takes 366 to 384, and after the 6 px gap a 16 px pin badge takes 344 to 360.
    for (qsizetype i = specs.size() - 1; i >= 0; --i) {
        const BadgeSpec& spec = specs.at(i);
        const QRectF rect(right - spec.size, content.center().y() - spec.size / 2.0 + 1, spec.size, spec.size);
        placed.prepend(Badge { rect, spec.tooltip });
        right = rect.left() - gap;
    }
    return placed;
}

void FileListTile::paintBadges(QPainter& painter, const DriveItem& item, const QRect& row, bool hovered) const
{
    const QList<Badge> placed = badges(item, row, hovered);
    if (placed.isEmpty())
        return;
    // Built with the same arguments as in badges(), so index i means the same badge in both lists.
    const QList<BadgeSpec> specs = badgeSpecsOf(item, m_pinned.contains(item.id), !m_layout.table, m_theme.colors());
    for (qsizetype i = 0; i < placed.size() && i < specs.size(); ++i) {
        const BadgeSpec& spec = specs.at(i);
        if (spec.sync)
            SyncBadge::paint(painter, placed.at(i).rect, *spec.sync, m_theme.colors());
        else
            AppIcon::paint(painter, spec.glyph, placed.at(i).rect, spec.color);
    }
}

void FileListTile::paintMoreButton(
    QPainter& painter, const DriveItem& item, const QRect& row, bool hovered, qreal opacity) const
{
    const QRect more = moreButtonRect(item, row, hovered);
    if (more.isEmpty() || opacity <= 0)
        return;
    const QRectF glyph(more.center().x() - 9.5, more.center().y() - 9.5, 20, 20);
    const qreal before = painter.opacity();
    // Multiplied into the opacity already set on the painter and put back afterwards, so the fade
    // does not reach what is drawn next.
    painter.setOpacity(before * opacity);
    AppIcon::paint(painter, m_layout.table ? AppIconGlyph::MoreHorizontal : AppIconGlyph::MoreVertical, glyph,
        m_theme.colors().onSurfaceVariant);
    painter.setOpacity(before);
}

void FileListTile::paintShareButton(
    QPainter& painter, const DriveItem& item, const QRect& row, bool hovered, qreal opacity) const
{
    const QRect share = shareButtonRect(item, row, hovered);
    if (share.isEmpty() || opacity <= 0)
        return;
    const QRectF glyph(share.center().x() - 9, share.center().y() - 9, 18, 18);
    const qreal before = painter.opacity();
    painter.setOpacity(before * opacity);
    AppIcon::paint(painter, AppIconGlyph::Share, glyph, m_theme.colors().onSurfaceVariant);
    painter.setOpacity(before);
}

// Returns the opacity for this instant and records the change of direction if there is one. A row
// that was never shown gets no entry, and an entry is dropped once it has faded out, so idle rows
// cost nothing in the hash.
qreal FileListTile::clusterOpacity(const QString& itemId, bool extrasVisible, qint64 now) const
{
    const auto opacityOf = [now](const ClusterFade& fade) {
        const qreal progress = qBound<qint64>(0, now - fade.since, qint64(kClusterFadeMs)) / qreal(kClusterFadeMs);
        return fade.visible ? progress : 1 - progress;
    };
    auto fade = m_clusterFades.find(itemId);
    if (fade == m_clusterFades.end()) {
        if (!extrasVisible)
            return 0;
        fade = m_clusterFades.insert(itemId, ClusterFade { true, now });
    } else if (fade->visible != extrasVisible) {
        // Started as far back as the opacity already reached, so a reversal does not jump.
        const qreal reached = opacityOf(*fade);
        // Worked example: 60 ms into a fade-in the opacity is 0.4. Turning to fade-out needs
        // progress 0.6, so since becomes now - 90, and 1 - 90 / 150 gives 0.4 again.
        const qreal progress = extrasVisible ? reached : 1 - reached;
        *fade = ClusterFade { extrasVisible, now - qRound64(progress * kClusterFadeMs) };
    }
    const qreal opacity = opacityOf(*fade);
    if (!fade->visible && opacity <= 0) {
        m_clusterFades.erase(fade);
        return 0;
    }
    return opacity;
}

// An entry that has fully faded in stays in the hash but no longer counts as fading, which is what
// ends the chain of repaints.
bool FileListTile::clusterFading(const QString& itemId, qint64 nowMs) const
{
    const auto fade = m_clusterFades.constFind(itemId);
    return fade != m_clusterFades.cend() && nowMs - fade->since < kClusterFadeMs;
}

void FileListTile::paintTableRow(
    QPainter& painter, const DriveItem& item, const QRect& row, bool hovered, bool first) const
{
    const ColorScheme& scheme = m_theme.colors();
    const TypeScale& text = m_theme.text();
    const bool selected = isSelected(item);
    if (selected || hovered) {
        painter.fillRect(row, withAlpha(scheme.primaryContainer, selected ? 0.24 : 0.12));
    }
    if (!first) {
        // The row's top line of pixels: the same pixels as a 1 px line along it, without
        // the stroker an antialiased line goes through.
        painter.fillRect(QRect(row.left(), row.top(), row.width(), 1), scheme.outlineVariant);
    }
    paintLead(painter, item, leadRect(row), hovered);

    const FileListColumns columns
        = FileListColumns::compute(row.width(), m_layout.showOwnerColumn, m_layout.showSizeColumn);
    const int top = row.top() + 12;
    const int height = row.height() - 24;
    const QRect name(row.left() + columns.nameLeft, top, columns.nameWidth, height);
    const QString size = sizeText(item);
    // Without a size column the size moves under the name, unless there is none to show.
    const bool sizeUnderName = !m_layout.showSizeColumn && !size.trimmed().isEmpty() && size != kNoValue;
    // The size line under the name is left out as well while the field is open. An unset id
    // matches no row.
    if (m_renamingId == item.id) {
        // The rename field covers the name cell.
    } else if (sizeUnderName) {
        const int nameHeight = QFontMetrics(text.bodyMedium.font).height();
        const int sizeHeight = QFontMetrics(text.bodySmall.font).height();
        // Centers the two lines and their 2 px gap as one block: with heights of 20 and 16 in a 64
        // px row, y is (64 - 38) / 2 = 13.
        const int y = row.top() + (row.height() - nameHeight - sizeHeight - 2) / 2;
        drawElided(
            painter, QRect(name.left(), y, name.width(), nameHeight), displayName(item.name), text.bodyMedium, scheme.onSurface);
        drawElided(painter, QRect(name.left(), y + nameHeight + 2, name.width(), sizeHeight), size, text.bodySmall,
            scheme.onSurfaceVariant);
    } else {
        drawElided(painter, name, displayName(item.name), text.bodyMedium, scheme.onSurface);
    }
    if (m_layout.showOwnerColumn) {
        drawElided(painter, QRect(row.left() + columns.ownerLeft, top, columns.ownerWidth, height),
            ownerText(item, m_layout.ownerLabel), text.bodyMedium, scheme.onSurfaceVariant);
    }
    drawElided(painter, QRect(row.left() + columns.dateLeft, top, columns.dateWidth, height),
        formatTableDateFr(item.updatedAt, m_clock), text.bodyMedium, scheme.onSurfaceVariant);
    if (m_layout.showSizeColumn) {
        drawElided(painter, QRect(row.left() + columns.sizeLeft, top, columns.sizeWidth, height), size, text.bodyMedium,
            scheme.onSurfaceVariant);
    }
    paintBadges(painter, item, row, hovered);
    paintShareButton(painter, item, row, hovered);
    paintMoreButton(painter, item, row, hovered);
}

void FileListTile::paintCompactRow(QPainter& painter, const DriveItem& item, const QRect& row, bool hovered) const
{
    const ColorScheme& scheme = m_theme.colors();
    const TypeScale& text = m_theme.text();
    const bool selected = isSelected(item);
    const QRect content = contentRect(row);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(scheme.primaryContainer, selected ? 0.3 : (hovered ? 0.28 : 0.16)));
    painter.drawRoundedRect(QRectF(content), 12, 12);
    const QRect lead = leadRect(row);
    paintLead(painter, item, lead, hovered);

    // The badges keep their places while the cluster fades out, so none slides under it.
    const bool extras = hovered || selected;
    // With reduced motion the cluster switches at once and clusterOpacity() is not called, so no
    // fade is recorded and no frames are requested.
    const qreal cluster
        = Motion::reduced() ? (extras ? 1.0 : 0.0) : clusterOpacity(item.id, extras, m_motionTime.elapsed());
    // Passed on as hovered below: after the pointer leaves, the button rectangles stay non-empty
    // until the opacity reaches 0, and then the badges move back to the edge.
    const bool clusterPlaced = hovered || cluster > 0;
    const QList<Badge> placed = badges(item, row, clusterPlaced);
    const int trailingLeft
        = placed.isEmpty() ? content.right() - kCompactSidePadding : int(placed.first().rect.left()) - kCompactBadgeGap;
    // The text runs from 16 px after the lead to 6 px before the first badge. In the idle 400 px
    // row with badges from 344, that is 72 to 338, a width of 266.
    const int left = lead.right() + 1 + 16;
    const int width = qMax(0, trailingLeft - left);
    const int titleHeight = QFontMetrics(text.bodyLarge.font).height();
    const int subtitleHeight = QFontMetrics(text.bodyMedium.font).height();
    const int y = content.top() + (content.height() - titleHeight - subtitleHeight - 2) / 2;
    // Only the title is left out during a rename; the facts line below it stays.
    if (m_renamingId != item.id)
        drawElided(painter, QRect(left, y, width, titleHeight), displayName(item.name), text.bodyLarge, scheme.onSurface);

    const QString facts = item.isFolder()
        ? QStringLiteral("Dossier")
        : formatBytes(item.size) + QStringLiteral(" • ") + formatShortDateFr(item.updatedAt);
    // Rounded up: an advance rounded down elides the very text it was measured for.
    const int factsAdvance = qCeil(QFontMetricsF(text.bodyMedium.font).horizontalAdvance(facts)) + 1;
    // Keeps 40 px for what follows the facts: 6 + 10 for the dot and 6 + 14 for the owner circle
    // make 36, with 4 to spare. A long text is elided rather than pushing them under the badges.
    const int factsWidth = qMin(width - 40, factsAdvance);
    const QRect factsRect(left, y + titleHeight + 2, qMax(0, factsWidth), subtitleHeight);
    drawElided(painter, factsRect, facts, text.bodyMedium, scheme.onSurfaceVariant);
    // The owner is not known to the row: the badge shows its form for an unknown owner.
    int x = factsRect.right() + 1 + 6;
    drawElided(painter, QRect(x, factsRect.top(), 10, subtitleHeight), QStringLiteral("•"),
        text.bodyMedium.withPixelSize(10), scheme.onSurfaceVariant, Qt::AlignCenter);
    x += 10 + 6;
    const QRectF owner(x, factsRect.center().y() - 6.5, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    painter.drawEllipse(owner);
    const qreal glyph = 14 * 0.62;
    AppIcon::paint(painter, AppIconGlyph::Person,
        QRectF(owner.center().x() - glyph / 2, owner.center().y() - glyph / 2, glyph, glyph), scheme.onSurfaceVariant);
    paintBadges(painter, item, row, clusterPlaced);
    paintShareButton(painter, item, row, clusterPlaced, cluster);
    paintMoreButton(painter, item, row, clusterPlaced, cluster);
}

// Returning true tells the view that the event was dealt with here. A left click is recognised on
// release, and a right click opens the menu already on press.
bool FileListTile::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    Q_UNUSED(model);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            Q_EMIT contextMenuRequested(index.row(), mouse->globalPosition().toPoint());
            return true;
        }
        // A persistent index follows its row when others are inserted or removed above it, and
        // turns invalid if the row itself goes. A press of another button forgets the pending one.
        m_pressed = mouse->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click arrives as a press of its own first.
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Pressing on one row and releasing on another is not a click.
        if (mouse->button() != Qt::LeftButton || m_pressed != index)
            return false;
        m_pressed = QPersistentModelIndex();
        const auto* rows = qobject_cast<const FilesListModel*>(index.model());
        if (!rows)
            return false;
        const DriveItem& item = rows->itemAt(index.row());
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        // A press reaching the row means the pointer is on it, whatever the view last
        // recorded as hovered.
        if (shareButtonRect(item, option.rect, true).contains(mouse->position().toPoint())) {
            Q_EMIT shareRequested(index.row());
            return true;
        }
        const QRect more = moreButtonRect(item, option.rect, true);
        if (more.contains(mouse->position().toPoint())) {
            // The menu opens below the button, at its bottom-left corner.
            const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
            const QWidget* surface = view ? view->viewport() : option.widget;
            // QRect::bottomLeft() is the last pixel inside the button, so one more pixel down is
            // just below it.
            const QPoint corner = more.bottomLeft() + QPoint(0, 1);
            Q_EMIT contextMenuRequested(index.row(), surface ? surface->mapToGlobal(corner) : QPoint());
            return true;
        }
        // With no mark showing, a click on the lead is an ordinary tap on the row.
        if (showsSelectionMark(item, hovered) && leadRect(option.rect).contains(mouse->position().toPoint()))
            Q_EMIT selectionMarkTapped(index.row());
        else
            Q_EMIT tapped(index.row(), mouse->modifiers());
        return true;
    }
    default:
        return false;
    }
}

bool FileListTile::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto* rows = qobject_cast<const FilesListModel*>(index.model());
    if (!rows || index.row() >= rows->rowCount())
        return false;
    const DriveItem& item = rows->itemAt(index.row());
    // The pointer being inside the row counts as hover even if the view has not flagged it, so the
    // buttons and table badges can be found.
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver) || option.rect.contains(event->pos());
    if (moreButtonRect(item, option.rect, hovered).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), kMoreActions, view->viewport());
        return true;
    }
    if (shareButtonRect(item, option.rect, hovered).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Partager"), view->viewport());
        return true;
    }
    for (const Badge& badge : badges(item, option.rect, hovered)) {
        if (badge.rect.adjusted(-2, -2, 2, 2).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), badge.tooltip, view->viewport());
            return true;
        }
    }
    // A name cut short is shown whole.
    const QFont& font = m_layout.table ? m_theme.text().bodyMedium.font : m_theme.text().bodyLarge.font;
    // An estimate for compact rows: the real title width depends on the badges, and half the row
    // stands in for it.
    const int nameWidth = m_layout.table
        ? FileListColumns::compute(option.rect.width(), m_layout.showOwnerColumn, m_layout.showSizeColumn).nameWidth
        : option.rect.width() / 2;
    if (isElidedIn(font, displayName(item.name), nameWidth)) {
        QToolTip::showText(event->globalPos(), displayNameWrapping(item.name), view->viewport());
        return true;
    }
    // Nothing here has a tooltip, so one left over from another spot is taken down.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace korvane

#include "moc_file_list_tile.cpp"
