#pragma once

#include "features/files/data/preview_types.h"
#include "shared_models/drive_item.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

// How the application shows a file.
enum class PreviewKind { none, svg, image, pdf, video, audio, text, office };

// The kind of a MIME type, case ignored; an absent type counts as empty.
PreviewKind previewKindOf(const std::optional<QString>& mimeType);

// The text viewer reads at most this much of a file.
inline constexpr qint64 kTextViewerMaxBytes = 2097152;
// A vector image is drawn from its source, up to this size.
inline constexpr qint64 kSvgPreviewMaxBytes = 10485760;

// Whether the text viewer can show the item: a file of at most 2 MiB whose MIME type
// is text, JSON or XML, or whose extension names a text format or source code.
bool isTextViewableItem(const DriveItem& item);

// The connection types the platform reports.
enum class ConnectionType { wifi, ethernet, vpn, mobile, bluetooth, none, other };

// The preview variant worth fetching over the current connections: large on a fixed
// or wireless network, medium on mobile data or when nothing is known, small otherwise.
PreviewSize pickSizeForConnectivity(const QList<ConnectionType>& connections);

// A size in French units ("0 o", "512 o", "1.5 Ko", "10.0 Mo").
QString formatPreviewBytes(qint64 bytes);

} // namespace korvane
