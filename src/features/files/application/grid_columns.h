#pragma once

namespace korvane {

// The grid's number of columns for a window width in logical pixels: 2 below 600, 3
// below 1200, then 4 plus one per full 320 px beyond 1200, at most 6.
int computeGridColumns(double width);

} // namespace korvane
