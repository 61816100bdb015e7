#include "features/preview/presentation/preview_image_decoding.h"

#include "design_system/support/untrusted_images.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace korvane {

QImage decodePreviewImage(const QByteArray& bytes)
{
    // Whatever type the item claims, bytes that decode as SVG must not reach outside.
    if (!mayDecodeUntrustedImage(bytes))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kPreviewDecodeLimitMiB);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Four bytes a pixel: what the picture would take once decoded.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(kPreviewDecodeLimitMiB) * 1024 * 1024)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QCoro::Task<QImage> decodePreviewImageAsync(QByteArray bytes)
{
    QImage image = co_await QtConcurrent::run(&decodePreviewImage, std::move(bytes));
    co_return image;
}

} // namespace korvane
