/*
 * Builds the file name of an archive in two stages. archiveName() chooses the base, passing a
 * single item's name through safeSegment(), and fileName() then adds the suffix and, for a counter
 * above zero, the number that tells it from earlier archives.
 */
#include "features/opener/domain/selection_archive_names.h"

#include "core/common/local_file_name.h"
#include "shared_models/drive_item.h"

namespace korvane {

namespace {

QString withoutExtension(const QString& name)
{
    // "report.tar.gz" becomes "report.tar", while ".profile" has its only dot at index 0 and stays
    // whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension.
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

QString SelectionArchiveNames::archiveName(const QList<DriveItem>& items, qint64 epochSeconds)
{
    if (items.size() == 1)
        return safeSegment(withoutExtension(localFileName(items.first().name, kMaxNameBytes, QString())));
    return QStringLiteral("selection-") + QString::number(epochSeconds);
}

QString SelectionArchiveNames::safeSegment(const QString& text)
{
    QString segment = localFileName(text, kMaxBytes, QString());
    // A hidden archive would seem not to have been saved.
    while (segment.startsWith(QLatin1Char('.')))
        segment.remove(0, 1);
    if (segment.size() > kMaxLength) {
        segment.truncate(kMaxLength);
        // The cut counts UTF-16 units and can split a surrogate pair; the orphaned first half is
        // dropped, leaving 119 units.
        if (segment.back().isHighSurrogate())
            segment.chop(1);
    }
    // Done after the cut, which can leave a space or a dot at the new end.
    segment = segment.trimmed();
    while (segment.endsWith(QLatin1Char('.')))
        segment.chop(1);
    return segment.isEmpty() ? kFallback : segment;
}

QString SelectionArchiveNames::fileName(const QString& archiveName, int counter)
{
    if (counter <= 0)
        return archiveName + QStringLiteral(".zip");
    return archiveName + QStringLiteral(" (") + QString::number(counter) + QStringLiteral(").zip");
}

} // namespace korvane
