#pragma once

#include <QString>

namespace korvane {

// Whether the text, trimmed, is an e-mail address that can receive a share: ASCII only,
// a dot after the at sign, the whole text matched.
bool isShareEmail(const QString& text);

} // namespace korvane
