#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

namespace korvane {

// Decodes an image from the service within the memory limit and whole-picture proportions of
// boundedPictureSource, so a small file that claims a huge size (a decompression bomb),
// an endless strip or garbage gives a null image, never an exhausted process. On
// pictureDecodingPool in the asynchronous form, ahead of the thumbnails waiting there.
QImage decodePreviewImage(const QByteArray& bytes);
QCoro::Task<QImage> decodePreviewImageAsync(QByteArray bytes);

// The same decoding, telling a picture refused for the size or proportions it announces
// (it will never be shown, however often it is opened) from bytes that are no readable
// picture at all.
struct PreviewPicture {
    QImage image;
    bool refusedAsTooLarge = false;
};
PreviewPicture decodePreviewPicture(const QByteArray& bytes);
QCoro::Task<PreviewPicture> decodePreviewPictureAsync(QByteArray bytes);

} // namespace korvane
