#pragma once

#include <QByteArray>
#include <QColor>
#include <QPixmap>

namespace korvane {

// One of our own outline drawings, whose strokes and fills say "currentColor", drawn in
// `color` on a transparent square of `size` device-independent pixels.
QPixmap tintedSvgPixmap(QByteArray svg, const QColor& color, int size, qreal devicePixelRatio);

} // namespace korvane
