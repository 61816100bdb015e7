/*
 * Finds the root of a Windows path and judges names by the Windows rules, from the text alone and
 * without touching the disk. splitRoot gives the root with backslashes, plus the number of
 * characters it covers in the path as written. isAbsolute then decides from the shape of that
 * root, while the name checks work on a single name.
 */
#include "platform_adapter/windows_path_rules.h"

namespace korvane {

namespace {

bool isDriveLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

PathRules::RootSplit WindowsPathRules::splitRoot(const QString& path) const
{
    // Both helpers compare the index with the length first, so a path as short as "C" gives false
    // instead of an out-of-range read.
    const auto sepAt = [&](qsizetype i) { return i < path.size() && isSeparator(path.at(i)); };
    const auto driveAt = [&](qsizetype i) {
        return i + 1 < path.size() && isDriveLetter(path.at(i)) && path.at(i + 1) == QLatin1Char(':');
    };
    // Reads "server\share" from i; returns where it ends (after one separator, if any).
    const auto shareEnd = [&](qsizetype i, QString* text) {
        // Each part gets a closing backslash even where the path ends: "//server/share" and
        // "//server/share/" yield the same root text, with lengths 14 and 15.
        qsizetype parts = 0;
        while (i < path.size() && parts < 2) {
            const qsizetype start = i;
            while (i < path.size() && !isSeparator(path.at(i)))
                ++i;
            *text += path.mid(start, i - start) + QLatin1Char('\\');
            ++parts;
            if (sepAt(i))
                ++i;
            else
                break;
        }
        return i;
    };

    if (sepAt(0) && sepAt(1)) {
        // "\\?\C:\x", "\\?\UNC\server\share\x", "\\.\device" or "\\server\share\x".
        if (path.size() > 3 && (path.at(2) == QLatin1Char('?') || path.at(2) == QLatin1Char('.')) && sepAt(3)) {
            const QString prefix = QStringLiteral("\\\\") + path.at(2) + QLatin1Char('\\');
            if (driveAt(4))
                return { prefix + path.mid(4, 2) + QLatin1Char('\\'), sepAt(6) ? 7 : 6 };
            if (path.mid(4, 3).compare(QLatin1String("UNC"), Qt::CaseInsensitive) == 0 && sepAt(7)) {
                QString share;
                const qsizetype end = shareEnd(8, &share);
                return { prefix + QStringLiteral("UNC\\") + share, end };
            }
            QString device;
            const qsizetype end = shareEnd(4, &device);
            return { prefix + device, end };
        }
        QString share;
        const qsizetype end = shareEnd(2, &share);
        return { QStringLiteral("\\\\") + share, end };
    }
    // "C:/x" gives "C:\" and 3. "C:x" is relative to the current folder of that drive, so it keeps
    // the shorter root "C:" and 2.
    if (driveAt(0)) {
        if (sepAt(2))
            return { path.left(2) + QLatin1Char('\\'), 3 };
        return { path.left(2), 2 };
    }
    if (sepAt(0))
        return { QStringLiteral("\\"), 1 };
    return {};
}

bool WindowsPathRules::isAbsolute(const QString& path) const
{
    const QString rootText = root(path);
    // The size test leaves out "C:", and a lone "\" fails both tests: each still depends on the
    // current drive or folder.
    return rootText.startsWith(QLatin1String("\\\\")) || (rootText.size() == 3 && rootText.at(1) == QLatin1Char(':'));
}

bool WindowsPathRules::isInvalidCharacter(QChar c) const
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 32 || forbidden.contains(c);
}

bool WindowsPathRules::isReservedName(const QString& name) const
{
    // The device names are reserved with any extension and with blanks before it.
    QString base = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    // For "com1 .txt" the cut at the first dot leaves "com1 ", which must lose its blank to
    // compare equal to a device name.
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    base = base.toUpper();
    static const QStringList plain
        = { QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL") };
    if (plain.contains(base))
        return true;
    // "COM10" is too long and "COM0" is outside the digit range, so both are ordinary names. The
    // three code points are the superscript digits 1, 2 and 3.
    if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))) {
        const QChar digit = base.at(3);
        return (digit >= QLatin1Char('1') && digit <= QLatin1Char('9')) || digit == QChar(0x00B9)
            || digit == QChar(0x00B2) || digit == QChar(0x00B3);
    }
    return false;
}

bool WindowsPathRules::isValidFileName(const QString& name) const
{
    if (!PathRules::isValidFileName(name))
        return false;
    // Windows drops trailing blanks and dots, so "a." would end up naming the file "a".
    return !name.endsWith(QLatin1Char(' ')) && !name.endsWith(QLatin1Char('.'));
}

} // namespace korvane
