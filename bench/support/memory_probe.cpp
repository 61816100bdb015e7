/*
 * Reads and resets this process's own memory figures through Linux's /proc, and writes large files
 * of repeatable content in fixed-size pieces.
 */
#include "support/memory_probe.h"

#include <QFile>
#include <QIODevice>
#include <QList>

namespace korvane::bench {

qint64 statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The rest of "VmRSS:    1234 kB" trims to "1234 kB", whose first word gives 1234.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void writeContent(const QString& path, qint64 size, const std::function<void(const QByteArray&)>& onPiece)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray piece(4 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each call; it must not be zero, which the shifts and
    // XORs would keep at zero.
    quint64 state = 0x9E3779B97F4A7C15ull;
    // Whole pieces only: 5 MiB asked writes 8 MiB.
    for (qint64 written = 0; written < size; written += piece.size()) {
        // data() detaches, so a copy kept by onPiece is not overwritten.
        auto* words = reinterpret_cast<quint64*>(piece.data());
        for (qsizetype i = 0; i < piece.size() / 8; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        if (file.write(piece) != piece.size())
            qFatal("cannot write %s", qPrintable(path));
        if (onPiece)
            onPiece(piece);
    }
}

} // namespace korvane::bench
