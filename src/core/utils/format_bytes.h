#pragma once

#include <QString>

namespace korvane {

// A byte count as text: "0 B" below one byte, else divided by 1024 up to five times,
// no decimal for bytes and one decimal otherwise ("1023 B", "1.5 KB", "1024.0 PB").
QString formatBytes(qint64 bytes);

} // namespace korvane
