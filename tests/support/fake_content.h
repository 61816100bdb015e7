#pragma once

#include "support/fake_service.h"

#include <QByteArray>
#include <QString>

namespace korvane::test {

// How the service answers a content request for a file it holds: the whole file (200)
// with its ETag; with "Range: bytes=<n>-", the rest (206, Content-Range) unless an
// If-Range names another version (then the whole file again), or 416 with
// "Content-Range: bytes */<size>" when n is past the end.
//   service.on("GET", "/api/v1/drives/:d/items/:i/content", [&](const RecordedRequest& r) {
//       return contentAnswer(r, bytes, "\"v1\"");
//   });
FakeResponse contentAnswer(const RecordedRequest& request, const QByteArray& content, const QByteArray& etag);

// The same for a file on disk of the given size, streamed as the socket drains.
FakeResponse fileContentAnswer(
    const RecordedRequest& request, const QString& path, qint64 size, const QByteArray& etag);

// The lower-case hexadecimal SHA-256 of the bytes.
QString sha256Hex(const QByteArray& bytes);

} // namespace korvane::test
