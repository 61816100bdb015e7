#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

namespace korvane {

// Decodes an image from the service with a cap on what decoding may allocate, so a
// small file that claims a huge size (a decompression bomb) or garbage gives a null
// image, never an exhausted process. Off the UI thread in the asynchronous form.
QImage decodePreviewImage(const QByteArray& bytes);
QCoro::Task<QImage> decodePreviewImageAsync(QByteArray bytes);

inline constexpr int kPreviewDecodeLimitMiB = 128;

} // namespace korvane
