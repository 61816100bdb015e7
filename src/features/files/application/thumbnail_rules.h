#pragma once

#include <QString>

namespace korvane {

struct DriveItem;

// Which items get which kind of thumbnail, shared by the loading and the painting of
// thumbnails. MIME types are compared in lower case.
namespace thumbnail_rules {

constexpr qint64 kMaxSvgBytes = 2 * 1024 * 1024;
constexpr qint64 kMaxTextBytes = 256 * 1024;
// A picture that has no server preview is taken from the file itself only up to this
// size, so one huge photo cannot fill the memory or hold a fetch slot for long.
constexpr qint64 kMaxImageFallbackBytes = 16 * 1024 * 1024;
constexpr int kMinTextSide = 64;
constexpr int kSnippetBytes = 4096;
constexpr int kSnippetLines = 14;

// The text after the last "." of the name, lower-cased; empty without a dot or when
// the name ends with it.
QString extensionOf(const DriveItem& item);
// The item's content hash when it has one, else "v" and its current version.
QString contentIdentity(const DriveItem& item);
// drive id "/" item id "@" content identity: a new upload gives a new key.
QString thumbnailCacheKey(const DriveItem& item);

bool isPreviewBlockedByPolicy(const DriveItem& item);
bool isSvg(const DriveItem& item);
bool isText(const DriveItem& item);
bool isImage(const DriveItem& item);
bool isDocument(const DriveItem& item);
bool isPreviewableMime(const DriveItem& item);

// The first lines of a text file's first bytes, decoded leniently (malformed UTF-8
// becomes replacement characters), without trailing white space.
QString extractSnippet(const QByteArray& content);

} // namespace thumbnail_rules

// The label printed on a file's icon: its extension upper-cased when it has 1 to 5
// characters; empty for a folder and any other name.
QString fileExtensionLabel(const DriveItem& item);

} // namespace korvane
