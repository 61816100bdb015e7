#pragma once

#include <QByteArray>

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

} // namespace korvane
