/*
 * Turns a byte count into a short text by dividing by 1024 until a unit fits.
 */
#include "core/utils/format_bytes.h"

#include <array>

namespace korvane {

QString formatBytes(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("0 B");
    static constexpr std::array<const char*, 6> units { "B", "KB", "MB", "GB", "TB", "PB" };
    double value = static_cast<double>(bytes);
    std::size_t divisions = 0;
    // 1536 is divided once and gives 1.5 KB. The second test stops at PB, the last unit, where the
    // largest qint64 reads 8192.0 PB.
    while (value >= 1024.0 && divisions < units.size() - 1) {
        value /= 1024.0;
        ++divisions;
    }
    const QString number = divisions == 0 ? QString::number(bytes) : QString::number(value, 'f', 1);
    return number + QLatin1Char(' ') + QLatin1String(units[divisions]);
}

} // namespace korvane
