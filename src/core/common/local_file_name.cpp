/*
 * Reduces a foreign name to one file name by a fixed chain of steps. The order matters: the path
 * is cut off before single characters are cleaned, the device name is tested on the trimmed name,
 * and the byte limit comes after the "_" prefix so that it counts too.
 */
#include "core/common/local_file_name.h"

#include "core/common/file_name_bytes.h"

#include <QChar>
#include <QStringView>

#include <algorithm>

namespace korvane {

namespace {

QString lastPathComponent(const QString& name)
{
    // Both separators count on every platform. A name ending in one, such as "dir/", leaves an
    // empty text, which ends as the fallback.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

bool isWindowsRefused(char32_t u)
{
    // The ASCII test comes first, so the narrowing to char16_t cannot turn a larger code point
    // into a refused character.
    return u < 0x80 && QStringView(u"<>:\"|?*").contains(QChar(char16_t(u)));
}

// Controls and direction overrides dropped, refused characters replaced.
QString keptCharacters(const QString& name)
{
    QString kept;
    kept.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isSurrogate()) {
            const bool paired = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
            if (paired) {
                kept.append(c);
                // Both halves are copied together and ++i steps past the low one, which would
                // otherwise be met alone and dropped.
                kept.append(name.at(++i));
            }
            continue;
        }
        if (isControlOrBidiControl(c.unicode()))
            continue;
        kept.append(isWindowsRefused(c.unicode()) ? QChar(u'_') : c);
    }
    return kept;
}

QString withoutOuterBlanksAndTrailingDots(QString name)
{
    name = name.trimmed();
    // Dots and spaces may alternate, so they are removed in one loop: "a . ." shrinks to "a".
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name.trimmed();
}

bool isReservedDeviceName(const QString& name)
{
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL")
        return true;
    // Exactly four characters with a digit from 1 to 9: "com1.txt" matches, "COM0" and "COM10" do
    // not.
    const bool port = stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT"));
    return port && stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9');
}

} // namespace

QString localFileName(const QString& name, qsizetype maxBytes, const QString& fallback)
{
    QString safe = keptCharacters(lastPathComponent(name).normalized(QString::NormalizationForm_C));
    safe = withoutOuterBlanksAndTrailingDots(safe);
    if (isReservedDeviceName(safe))
        safe.prepend(QLatin1Char('_'));
    safe = fileNameWithinUtf8Bytes(safe, maxBytes);
    // Tested after the cut, so a limit that leaves nothing is covered too. The fallback is
    // returned as given, neither cleaned nor shortened.
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        return fallback;
    return safe;
}

} // namespace korvane
