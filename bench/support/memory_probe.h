#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace korvane::bench {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 where it cannot be read.
qint64 statusKib(const char* field);

// Resets the peak resident size, so that VmHWM shows the peak of what follows.
void resetPeakResident();

// Pseudo-random bytes, written in pieces so that the writer holds little. Every piece
// is handed to onPiece once written, so that a caller can digest the content without
// reading it back.
void writeContent(const QString& path, qint64 size, const std::function<void(const QByteArray&)>& onPiece = {});

} // namespace korvane::bench
