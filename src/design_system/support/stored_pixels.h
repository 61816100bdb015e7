#pragma once

#include <QImage>
#include <QString>

namespace korvane {

// Pixels stored in the resources as they are painted, mapped without decoding: no image
// plug-in (asking for one lists and opens every installed plug-in), no decoder, no
// conversion. Layout: "KVPX", width, height, QImage format, bytes per line (32-bit
// little-endian each), then the rows (scripts/brand-pixels/brand_pixels.cpp writes them).
// The image refers to the resource's memory; a null image when the resource is missing,
// compressed or not such pixels.
QImage storedPixels(const QString& resourcePath);

} // namespace korvane
