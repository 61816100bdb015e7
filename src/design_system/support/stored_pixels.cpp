/*
 * Checks a resource's header field by field, then wraps the bytes behind it in a QImage without
 * copying unless alignment demands it.
 */
#include "design_system/support/stored_pixels.h"

#include <QResource>
#include <QtEndian>

#include <cstring>

namespace korvane {

QImage storedPixels(const QString& resourcePath)
{
    const QResource resource(resourcePath);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    constexpr qint64 headerSize = 20;
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    if (!data || size < headerSize || std::memcmp(data, "KVPX", 4) != 0)
        return {};
    // Fields follow the four-byte tag, so field(3) starts at byte 16 and ends at the 20-byte
    // header's end.
    const auto field = [data](int index) { return qFromLittleEndian<quint32>(data + 4 + 4 * index); };
    const quint32 width = field(0);
    const quint32 height = field(1);
    const quint32 format = field(2);
    const quint32 bytesPerLine = field(3);
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return {};
    // The width limit comes before 4 * width, which therefore cannot overflow; the total is
    // computed in 64 bits for the same reason.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || bytesPerLine < 4 * width
        || qint64(bytesPerLine) * height > size - headerSize)
        return {};
    const uchar* pixels = data + headerSize;
    // Built from const data, the image neither owns nor writes these bytes; modifying it makes a
    // copy first.
    const QImage mapped(pixels, int(width), int(height), qsizetype(bytesPerLine), QImage::Format(format));
    // Rows of 32-bit pixels are read as such: copied when the resource data is not
    // aligned for that.
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) != 0)
        return mapped.copy();
    return mapped;
}

} // namespace korvane
