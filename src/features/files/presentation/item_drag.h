#pragma once

#include <QPoint>
#include <QString>
#include <optional>

class QMimeData;
class QWidget;

namespace korvane {

struct DriveItem;

// Dragging an item of the browser onto one of its folders, shared by the list and the
// grid. The drag carries the item's id under its own MIME type, so files dragged from
// the desktop never pass for items and items never leave as files.
namespace item_drag {

inline constexpr char kMimeType[] = "application/x-korvane-drive-item";

// Runs the drag (blocking until the drop, like every Qt drag): a chip with the item's
// icon and name follows the pointer, held where the view was grabbed.
void start(QWidget* source, const DriveItem& item, const QPoint& grabOffset);

// The id an item drag carries; none for anything else.
std::optional<QString> draggedId(const QMimeData* data);

// A folder accepts any dragged item but itself.
bool accepts(const DriveItem& target, const QString& draggedId);

} // namespace item_drag

} // namespace korvane
