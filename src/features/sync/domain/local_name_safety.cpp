/*
 * Tests names and paths without touching the disk: one check applies Windows naming rules, the
 * other this system's length limits in encoded bytes.
 */
#include "features/sync/domain/local_name_safety.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <climits>

namespace korvane {

namespace {

bool isReservedDeviceStem(const QString& name)
{
    // Only the part before the first dot counts, whatever its case: "nul.tar.gz" gives NUL and is
    // refused.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).toUpper();
    static const QStringList fixed { QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
        QStringLiteral("NUL") };
    if (fixed.contains(stem))
        return true;
    if (stem.size() != 4)
        return false;
    const bool port = stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"));
    // The length check above makes index 3 valid. COM1 to COM9 are refused, while COM0 and COM10
    // pass.
    const QChar digit = stem.at(3);
    return port && digit >= QLatin1Char('1') && digit <= QLatin1Char('9');
}

bool hasForbiddenCharacter(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\<>:\"|?*");
    for (const QChar c : name) {
        if (c.unicode() < 32 || forbidden.contains(c))
            return true;
    }
    return false;
}

} // namespace

bool LocalNameSafety::isIllegalName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    if (hasForbiddenCharacter(name))
        return true;
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return true;
    return isReservedDeviceStem(name);
}

bool LocalNameSafety::isTooLongForDisk(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Without a slash lastIndexOf gives -1 and the whole path counts as the name; "a/bcd" gives 5
    // - 2 = 3 bytes.
    const qsizetype nameBytes = encoded.size() - (encoded.lastIndexOf('/') + 1);
    // PATH_MAX counts the terminating zero.
    return nameBytes > NAME_MAX || encoded.size() >= PATH_MAX;
}

} // namespace korvane
