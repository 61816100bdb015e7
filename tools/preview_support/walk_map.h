#pragma once

#include <QString>
#include <functional>

class QTextStream;

namespace korvane::preview {

// Writes the map a walk script reads to know where to click: beside the path first, then
// renamed over it, so that a walk polling the file never reads half of one.
void writeWalkMap(const QString& path, const std::function<void(QTextStream&)>& write);

// The focus first ("#focus <class> <name> <parent's name>"), then every visible named
// widget, and every button by its text ("text:<text with _ for spaces>"), whose middle no
// other widget covers, in every visible window, each with the middle's screen position.
void writeReachableWidgets(QTextStream& out);

} // namespace korvane::preview
