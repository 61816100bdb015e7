#include "features/preview/presentation/preview_image_decoding.h"

#include "design_system/support/untrusted_images.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFuture>
#include <QImageReader>
#include <QtConcurrent/qtconcurrenttask.h>

namespace korvane {

PreviewPicture decodePreviewPicture(const QByteArray& bytes)
{
    // Whatever type the item claims, bytes that decode as SVG must not reach outside.
    if (!mayDecodeUntrustedImage(bytes))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // A small file may announce a huge or endless picture: refused before anything is
    // allocated, by the check the thumbnails pass, with the proportions of a whole picture.
    // A picture of a known format whose header its own decoder already rejects announces
    // dimensions past that decoder's limits (a PNG a million pixels long): refused too.
    const bool recognised = reader.canRead();
    if (!boundedPictureSource(reader, PictureUse::Whole).isValid())
        return PreviewPicture { .refusedAsTooLarge = recognised };
    QImage image;
    if (!reader.read(&image))
        return {};
    return PreviewPicture { .image = std::move(image) };
}

QImage decodePreviewImage(const QByteArray& bytes)
{
    return decodePreviewPicture(bytes).image;
}

QCoro::Task<PreviewPicture> decodePreviewPictureAsync(QByteArray bytes)
{
    QFuture<PreviewPicture> decoding = QtConcurrent::task(&decodePreviewPicture)
                                           .withArguments(std::move(bytes))
                                           .onThreadPool(pictureDecodingPool())
                                           .withPriority(kOpenedPicturePriority)
                                           .spawn();
    PreviewPicture picture = co_await std::move(decoding);
    co_return picture;
}

QCoro::Task<QImage> decodePreviewImageAsync(QByteArray bytes)
{
    QFuture<QImage> decoding = QtConcurrent::task(&decodePreviewImage)
                                   .withArguments(std::move(bytes))
                                   .onThreadPool(pictureDecodingPool())
                                   .withPriority(kOpenedPicturePriority)
                                   .spawn();
    QImage image = co_await std::move(decoding);
    co_return image;
}

} // namespace korvane
