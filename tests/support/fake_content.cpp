/*
 * Answers a content request according to its HTTP range headers. Both answer functions pass the
 * request to partFor(), which picks one of three outcomes, and then build the matching 200, 206 or
 * 416 response. The in-memory and on-disk variants share that choice and the header text, so they
 * differ only in where the bytes come from.
 */
#include "support/fake_content.h"

#include <QCryptographicHash>
#include <optional>

namespace korvane::test {

namespace {

// The first byte asked for by "bytes=<n>-"; nothing for no range or another form.
std::optional<qint64> rangeStart(const RecordedRequest& request)
{
    const QByteArray range = request.header("range").trimmed();
    // Only the open-ended form passes: "bytes=5-9" fails the last test, while "bytes=-" gets
    // through but leaves no digits and fails the number conversion below.
    if (!range.startsWith("bytes=") || !range.endsWith('-'))
        return std::nullopt;
    bool ok = false;
    // For "bytes=100-", 10 characters long, mid(6, 3) yields "100".
    const qint64 start = range.mid(6, range.size() - 7).toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

enum class ContentPart { Whole, Rest, PastEnd };

// Writes `start` only when it returns Rest; otherwise the caller's value is left alone.
ContentPart partFor(const RecordedRequest& request, qint64 size, const QByteArray& etag, qint64* start)
{
    const std::optional<qint64> first = rangeStart(request);
    if (!first)
        return ContentPart::Whole;
    // Tested before the size, so an offset into an outdated version gets the whole new file even
    // when it lies beyond its end.
    if (request.hasHeader("if-range") && request.header("if-range") != etag)
        return ContentPart::Whole;
    // An offset equal to the size is already past the end, so "bytes=0-" on empty content gives
    // 416.
    if (*first >= size)
        return ContentPart::PastEnd;
    *start = *first;
    return ContentPart::Rest;
}

FakeResponse pastEnd(qint64 size)
{
    return FakeResponse::withStatus(416).withHeader("Content-Range", "bytes */" + QByteArray::number(size));
}

QByteArray restRange(qint64 start, qint64 size)
{
    // The last position is inclusive: start 100 of 250 bytes gives "bytes 100-249/250".
    return "bytes " + QByteArray::number(start) + '-' + QByteArray::number(size - 1) + '/' + QByteArray::number(size);
}

} // namespace

FakeResponse contentAnswer(const RecordedRequest& request, const QByteArray& content, const QByteArray& etag)
{
    qint64 start = 0;
    switch (partFor(request, content.size(), etag, &start)) {
    case ContentPart::PastEnd:
        return pastEnd(content.size());
    case ContentPart::Rest:
        return FakeResponse::raw(206, content.mid(start), "application/octet-stream")
            .withHeader("ETag", etag)
            .withHeader("Content-Range", restRange(start, content.size()));
    case ContentPart::Whole:
        break;
    }
    return FakeResponse::raw(200, content, "application/octet-stream").withHeader("ETag", etag);
}

FakeResponse fileContentAnswer(const RecordedRequest& request, const QString& path, qint64 size, const QByteArray& etag)
{
    qint64 start = 0;
    switch (partFor(request, size, etag, &start)) {
    case ContentPart::PastEnd:
        return pastEnd(size);
    case ContentPart::Rest:
        return FakeResponse::fileSlice(206, path, start, size - start)
            .withHeader("ETag", etag)
            .withHeader("Content-Range", restRange(start, size));
    case ContentPart::Whole:
        break;
    }
    return FakeResponse::fileSlice(200, path, 0, size).withHeader("ETag", etag);
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace korvane::test
