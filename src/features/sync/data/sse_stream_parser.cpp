/*
 * Counts the event blocks completed by each chunk of a text stream.
 */
#include "features/sync/data/sse_stream_parser.h"

namespace korvane {

int SseStreamParser::feed(const QByteArray& chunk)
{
    if (m_overflowed)
        return 0;
    m_buffer += QString::fromUtf8(chunk);
    int blocks = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype lf = m_buffer.indexOf(QLatin1String("\n\n"), from);
        const qsizetype crlf = m_buffer.indexOf(QLatin1String("\r\n\r\n"), from);
        if (lf < 0 && crlf < 0)
            break;
        // Both separators may occur in one buffer, so the earlier one ends the block.
        const bool crlfFirst = crlf >= 0 && (lf < 0 || crlf < lf);
        const qsizetype at = crlfFirst ? crlf : lf;
        if (!QStringView(m_buffer).mid(from, at - from).trimmed().isEmpty())
            ++blocks;
        from = at + (crlfFirst ? 4 : 2);
    }
    // The unfinished tail stays, so a separator split over two chunks is found when its second
    // half arrives.
    m_buffer.remove(0, from);
    if (m_buffer.size() > maxPendingChars) {
        m_buffer.clear();
        m_overflowed = true;
    }
    return blocks;
}

} // namespace korvane
