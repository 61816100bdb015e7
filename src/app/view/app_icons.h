#pragma once

#include <QColor>
#include <QPixmap>

namespace korvane {

// The few outlined icons the start-up screens draw, painted at the given logical size
// for the given device pixel ratio.
QPixmap buildIconPixmap(int size, const QColor& color, qreal devicePixelRatio);
QPixmap errorIconPixmap(int size, const QColor& color, qreal devicePixelRatio);

} // namespace korvane
