/*
 * Answers preview, content, page and batch-status requests from a table of items, and builds
 * picture bytes for tests to put into it. The handlers look an item up when the request comes, so
 * `items` and `holdPreviews` can change after serve(), but the object must stay at its address.
 * png() encodes a picture of the size asked, while announcing() encodes a small one and then
 * overwrites the size in its header.
 */
#include "support/fake_previews.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace korvane::test {

void FakePreviews::serve(FakeService& service)
{
    service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/preview"), [this](const RecordedRequest& request) {
        const auto found = items.constFind(request.params.value(QStringLiteral("i")));
        if (found == items.constEnd())
            return FakeResponse::error(404, QStringLiteral("Aucun apercu"));
        FakeResponse response = found->previewStatus == 200 ? FakeResponse::raw(200, found->preview, "image/png")
                                                            : FakeResponse::withStatus(found->previewStatus);
        return holdPreviews ? response.holdAfter(0) : response;
    });
    service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/content"), [this](const RecordedRequest& request) {
        const auto found = items.constFind(request.params.value(QStringLiteral("i")));
        if (found == items.constEnd())
            return FakeResponse::error(404, QStringLiteral("Introuvable"));
        return FakeResponse::raw(200, found->content, "application/octet-stream");
    });
    service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/preview/pages"), [this](const RecordedRequest& request) {
        const auto found = items.constFind(request.params.value(QStringLiteral("i")));
        if (found == items.constEnd())
            return FakeResponse::error(404, QStringLiteral("Introuvable"));
        if (found->pagesStatus != 200)
            return FakeResponse::error(found->pagesStatus, QStringLiteral("Pages indisponibles"));
        QJsonObject body;
        // An absent count gives an empty object with status 200, which a client can tell from a
        // count of 0.
        if (found->pageCount)
            body.insert(QStringLiteral("pageCount"), *found->pageCount);
        return FakeResponse::json(200, body);
    });
    service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:i/preview/page/:p"), [this](const RecordedRequest& request) {
        const auto found = items.constFind(request.params.value(QStringLiteral("i")));
        if (found == items.constEnd())
            return FakeResponse::error(404, QStringLiteral("Introuvable"));
        const int index = request.params.value(QStringLiteral("p")).toInt();
        // The status is settled before the index is checked, so a page without bytes can still
        // answer one. With one entry in `pages`, pageStatus 200 and pageStatuses {2: 202}, page 2
        // gives 202 and page 1 the 404 below.
        const int status = found->pageStatuses.value(index, found->pageStatus);
        if (status != 200)
            return FakeResponse::error(status, QStringLiteral("Page indisponible"));
        if (index < 0 || index >= found->pages.size())
            return FakeResponse::error(404, QStringLiteral("Page inconnue"));
        return FakeResponse::raw(200, found->pages.at(index), "image/png");
    });
    service.on(
        "POST", QStringLiteral("/api/v1/drives/:d/previews/batch-status"), [this](const RecordedRequest& request) {
            QJsonArray results;
            for (const QJsonValue& id : request.jsonObject().value(QStringLiteral("itemIds")).toArray()) {
                const auto found = items.constFind(id.toString());
                if (found != items.constEnd() && !found->batchState.isEmpty())
                    results.append(QJsonObject {
                        { QStringLiteral("itemId"), id.toString() }, { QStringLiteral("state"), found->batchState } });
            }
            return FakeResponse::json(200, QJsonObject { { QStringLiteral("results"), results } });
        });
}

QByteArray FakePreviews::png(QSize size, const QColor& color)
{
    // RGB32 has no transparency, so the alpha of `color` is lost. An empty size makes a null
    // image, and the returned bytes are then empty.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

namespace {

quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        // Through quint8 because a signed char such as 0xff would otherwise widen to 0xffffffff
        // and spoil the upper bits.
        crc ^= quint8(c);
        // The mask is all ones when the low bit is set and zero when not, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites in place, so `bytes` must already reach at + width. The value 300 becomes 00 00 01 2c
// at width 4 and 01 2c at width 2; higher bits that do not fit are dropped.
void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xff);
}

} // namespace

QByteArray FakePreviews::announcing(const char* format, QSize size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    if (qstrcmp(format, "PNG") == 0) {
        // Signature (8), IHDR length and type (8), then width and height; the CRC covers
        // the type and the 13 data bytes.
        putBigEndian(bytes, 16, quint32(size.width()), 4);
        putBigEndian(bytes, 20, quint32(size.height()), 4);
        // Must follow both writes, since it covers the new sides. The type starts at 12 and the
        // data at 16, so the checksum sits at 16 + 13 = 29.
        putBigEndian(bytes, 29, crc32Of(bytes.mid(12, 17)), 4);
        return bytes;
    }
    // Baseline JPEG: the frame header (FF C0) holds its length, precision, then height and width.
    const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
    Q_ASSERT(frame > 0);
    // Marker (2), length (2) and precision (1) put the height at offset 5, before the width, the
    // reverse of PNG. The frame header has no checksum to mend.
    putBigEndian(bytes, frame + 5, quint32(size.height()), 2);
    putBigEndian(bytes, frame + 7, quint32(size.width()), 2);
    return bytes;
}

} // namespace korvane::test
