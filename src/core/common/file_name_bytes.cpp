#include "core/common/file_name_bytes.h"

namespace korvane {

namespace {

constexpr qsizetype kMaxKeptExtension = 16;

qsizetype utf8Length(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    return 4;
}

QString withoutTrailingDotsAndBlanks(QString name)
{
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    return name;
}

} // namespace

QString leftUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        // A lone surrogate is written as U+FFFD, three bytes.
        const qsizetype length = pair ? 4 : utf8Length(c.isSurrogate() ? 0xFFFD : c.unicode());
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString fileNameWithinUtf8Bytes(const QString& name, qsizetype maxBytes)
{
    if (name.toUtf8().size() <= maxBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype extensionLength = dot > 0 ? name.size() - dot : 0;
    if (extensionLength > 1 && extensionLength <= kMaxKeptExtension) {
        const QString extension = name.mid(dot);
        const QString stem
            = withoutTrailingDotsAndBlanks(leftUtf8Bytes(name.left(dot), maxBytes - extension.toUtf8().size()));
        if (!stem.isEmpty())
            return stem + extension;
    }
    return withoutTrailingDotsAndBlanks(leftUtf8Bytes(name, maxBytes));
}

} // namespace korvane
