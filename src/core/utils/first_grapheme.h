#pragma once

#include <QString>

namespace korvane {

// The first user-perceived character of a text (a surrogate pair, a letter with its
// combining marks, an emoji sequence), never half of one; empty for an empty text.
QString firstGrapheme(const QString& text);

} // namespace korvane
