#pragma once

#include <QByteArray>
#include <QSize>

class QImageReader;
class QThreadPool;

namespace korvane {

// Pictures from the service, from shared folders or from files are drawn from their own
// bytes only. SVG can name other files and addresses (an <image> or <use> reference, a
// style sheet by processing instruction or @import); the SVG renderer would open them, a
// local file or a network path alike. Every decoding of such bytes asks here first,
// whatever type the picture claims: the decoders pick SVG by content.

// Whether SVG text draws from itself alone: every reference points inside the document
// ("#id") or is an inline picture that is itself self-contained, no style sheet reaches
// outside, and there is no processing instruction nor entity declaration. Compressed SVG
// cannot be checked without inflating it, and is refused; so is text that is not
// well-formed XML.
bool isSelfContainedSvg(const QByteArray& bytes);

// Whether bytes may be handed to an image decoder: anything the decoders do not read as
// SVG, or self-contained SVG.
bool mayDecodeUntrustedImage(const QByteArray& bytes);

// The most a picture from outside may take once decoded (four bytes a pixel).
inline constexpr qint64 kMaxDecodedImageBytes = 128LL * 1024 * 1024;
// A thumbnail covers its box by scaling the picture's shorter side to it: beyond this
// ratio the longer side would be decoded at tens of thousands of pixels for a sliver.
inline constexpr int kMaxPictureAspect = 16;
// A picture opened whole is fitted into its view instead: a long capture of a page
// (1080 x 20000 and the like) must stay readable there; only a sliver is refused.
inline constexpr int kMaxWholePictureAspect = 100;

// What a decoded picture is for: a thumbnail (or a small stamp such as an avatar)
// covering its box, or the whole picture shown fitted in a viewer.
enum class PictureUse { Thumbnail, Whole };

// Holds `reader` to kMaxDecodedImageBytes and returns the size its picture announces;
// invalid when none is announced, when the picture would take more than that limit at
// full size (some decoders read it whole before scaling it, and a small file may announce
// a huge picture), or when it is longer than wide (or the reverse) beyond the ratio of
// its use. Every decoding of a picture from outside, thumbnail or whole, asks here first.
QSize boundedPictureSource(QImageReader& reader, PictureUse use = PictureUse::Thumbnail);

// The pool every decoding of pictures from outside runs on, thumbnails and whole
// pictures alike: two at a time for the whole application, so the memory they may take
// together stays bounded however many views are open. Lives with the application object.
QThreadPool& pictureDecodingPool();
// The priority on that pool of a picture the user opened, ahead of thumbnails waiting
// there: a viewer never queues behind a folder's worth of them.
inline constexpr int kOpenedPicturePriority = 1;

} // namespace korvane
