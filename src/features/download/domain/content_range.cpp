/*
 * Parses the range header of a partial answer with one anchored pattern, then checks that its
 * numbers agree.
 */
#include "features/download/domain/content_range.h"

#include <QRegularExpression>
#include <QString>

namespace korvane {

std::optional<ContentRange> ContentRange::parse(QStringView header)
{
    // Eighteen digits always fit in a qint64, so the conversions below cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^bytes ([0-9]{1,18})-([0-9]{1,18})/([0-9]{1,18}|\\*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(header.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    ContentRange range;
    range.first = match.capturedView(1).toLongLong();
    range.last = match.capturedView(2).toLongLong();
    if (match.capturedView(3) != QLatin1String("*"))
        range.completeLength = match.capturedView(3).toLongLong();
    // Positions count from 0: "bytes 0-99/100" passes, "bytes 0-100/100" does not.
    if (range.first > range.last || (range.completeLength && range.last >= *range.completeLength))
        return std::nullopt;
    return range;
}

} // namespace korvane
