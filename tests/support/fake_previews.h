#pragma once

#include "support/fake_service.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

namespace korvane::test {

// The service's preview endpoints for a set of items, by item id, in every drive:
//   GET  .../items/:id/preview          the item's preview (status and bytes; 202 while
//                                        it is generated), held back with holdPreviews
//   GET  .../items/:id/content          the item's content
//   POST .../previews/batch-status      {"results": [{"itemId", "state"}]} for the ids
//                                        asked that have a batch state
//   GET  .../items/:id/preview/pages    {"pageCount": n} (no field when pageCount is
//                                        absent), or pagesStatus when it is not 200
//   GET  .../items/:id/preview/page/:n  the page's bytes, or pageStatus when it is not
//                                        200; the page's own status wins when it has one
// Unknown items answer 404 to the previews and the content.
struct FakePreviews {
    struct Item {
        int previewStatus = 200;
        QByteArray preview;
        QByteArray content;
        QString batchState;
        std::optional<int> pageCount;
        int pagesStatus = 200;
        QList<QByteArray> pages;
        int pageStatus = 200;
        // Statuses of single pages that differ from pageStatus, by index.
        QHash<int, int> pageStatuses;
    };

    QHash<QString, Item> items;
    // Every preview answer stops after its headers until FakeService::releaseHeld().
    bool holdPreviews = false;

    void serve(FakeService& service);

    // A real picture, to be decoded.
    static QByteArray png(QSize size, const QColor& color);
    // A small, well-formed 8 x 8 picture whose header announces `size` instead
    // ("PNG", CRC mended, or "JPEG", whose sides stop at 65535).
    static QByteArray announcing(const char* format, QSize size);
};

} // namespace korvane::test
