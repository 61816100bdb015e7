/*
 * Turns ISO date text into a UTC QDateTime and back. Parsing first matches the whole text against
 * one pattern, then checks date, time and zone in turn, and gives up at the first part out of
 * range.
 */
#include "core/common/iso_date.h"

#include <QRegularExpression>

namespace korvane {

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    // The match keeps its own copy of the text, so the captured views below stay valid as long as
    // m does.
    const auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (m.capturedLength(4) > 0) {
        hour = m.capturedView(4).toInt();
        minute = m.capturedView(5).toInt();
        if (m.capturedLength(6) > 0)
            second = m.capturedView(6).toInt();
        if (m.capturedLength(7) > 0) {
            // Digits after the point are a fraction, so they are padded on the right: "5" becomes
            // "500" ms, and "123456" is cut, not rounded, to 123.
            QString frac = m.captured(7).left(3);
            while (frac.size() < 3)
                frac.append(QLatin1Char('0'));
            msec = frac.toInt();
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    int offsetSecs = 0;
    const QStringView zone = m.capturedView(8);
    if (!zone.isEmpty() && zone != u"Z" && zone != u"z") {
        const int sign = zone.front() == QLatin1Char('-') ? -1 : 1;
        QString digits = zone.mid(1).toString().remove(QLatin1Char(':'));
        const int hh = digits.left(2).toInt();
        const int mm = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        if (hh > 23 || mm > 59)
            return std::nullopt;
        offsetSecs = sign * (hh * 3600 + mm * 60);
    }
    QDateTime result(date, time, Qt::UTC);
    // Local time minus its offset is UTC: 10:00+02:00 has offsetSecs 7200 and gives 08:00Z.
    return result.addSecs(-offsetSecs);
}

QString toIsoUtc(const QDateTime& dateTime)
{
    return dateTime.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace korvane
