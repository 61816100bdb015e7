#include "features/opener/domain/selection_archive_names.h"

#include "core/common/file_name_bytes.h"
#include "shared_models/drive_item.h"

namespace korvane {

namespace {

bool isReservedCharacter(QChar c)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || reserved.contains(c) || c.category() == QChar::Other_Format;
}

QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension.
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

QString SelectionArchiveNames::archiveName(const QList<DriveItem>& items, qint64 epochSeconds)
{
    if (items.size() == 1)
        return safeSegment(withoutExtension(items.first().name));
    return QStringLiteral("selection-") + QString::number(epochSeconds);
}

QString SelectionArchiveNames::safeSegment(const QString& text)
{
    QString segment;
    segment.reserve(text.size());
    for (const QChar c : text.normalized(QString::NormalizationForm_C))
        segment.append(isReservedCharacter(c) ? QChar(u'_') : c);
    segment = segment.trimmed();
    // Windows drops trailing dots and spaces; "..", once reduced, is empty.
    while (segment.endsWith(QLatin1Char('.')) || segment.endsWith(QLatin1Char(' ')))
        segment.chop(1);
    while (segment.startsWith(QLatin1Char('.')))
        segment.remove(0, 1);
    if (segment.size() > kMaxLength) {
        segment.truncate(kMaxLength);
        if (segment.back().isHighSurrogate())
            segment.chop(1);
        segment = segment.trimmed();
    }
    segment = leftUtf8Bytes(segment, kMaxBytes).trimmed();
    return segment.isEmpty() ? kFallback : segment;
}

QString SelectionArchiveNames::fileName(const QString& archiveName, int counter)
{
    if (counter <= 0)
        return archiveName + QStringLiteral(".zip");
    return archiveName + QStringLiteral(" (") + QString::number(counter) + QStringLiteral(").zip");
}

} // namespace korvane
