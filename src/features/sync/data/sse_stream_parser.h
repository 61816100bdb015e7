#pragma once

#include <QByteArray>
#include <QString>

namespace korvane {

// Cuts a server-sent-events body into blocks, one per event. Blocks end at the first
// "\n\n" or "\r\n\r\n"; their lines are not read (an event only says that something
// changed). Text after the last separator is dropped when the body ends.
class SseStreamParser {
public:
    // A block still without its separator after this much text is refused: a stream that
    // never ends its event must not grow the buffer without bound.
    static constexpr qsizetype maxPendingChars = 1024 * 1024;

    // The number of non-blank blocks the chunk completed. Each chunk is decoded as UTF-8
    // by itself, malformed sequences replaced. Returns 0 and stays overflowed once the
    // pending text passed the limit.
    int feed(const QByteArray& chunk);

    bool overflowed() const { return m_overflowed; }
    qsizetype pendingChars() const { return m_buffer.size(); }

private:
    QString m_buffer;
    bool m_overflowed = false;
};

} // namespace korvane
