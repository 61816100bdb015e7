/*
 * Masks path segments by their position after a marker word, once query and fragment are cut off.
 */
#include "services/network/log_redaction.h"

#include <QStringList>

namespace korvane {

QString redactPathForLog(const QString& path)
{
    QString withoutQuery = path.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    QStringList segments = withoutQuery.split(QLatin1Char('/'));
    for (int i = 0; i + 1 < segments.size(); ++i) {
        const QString& segment = segments.at(i);
        if (segment == QLatin1String("public") || segment == QLatin1String("f")
            || segment == QLatin1String("by-token") || segment == QLatin1String("p")
            || segment == QLatin1String("share")) {
            if (!segments.at(i + 1).isEmpty())
                segments[i + 1] = QStringLiteral("***");
            ++i;
        }
    }
    return segments.join(QLatin1Char('/'));
}

} // namespace korvane
