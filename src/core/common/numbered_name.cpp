#include "core/common/numbered_name.h"

namespace korvane {

QString numberedName(const QString& name, int n, bool folder)
{
    const qsizetype dot = folder ? -1 : name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    const bool hasExtension = dot > 0;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
}

QString firstFreeName(const QString& name, const QSet<QString>& taken, bool folder)
{
    if (!taken.contains(name))
        return name;
    // Each taken name rules out at most one number, so one of the first size() + 1 is free.
    for (int n = 1;; ++n) {
        const QString candidate = numberedName(name, n, folder);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace korvane
