#pragma once

#include "features/files/domain/document_placeholder_kind.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QRectF>

class QPainter;

namespace korvane {

// What a new, empty office document looks like: the service renders it as a plain white
// page, which reads as a failed preview, so such renderings are recognised and an empty
// text page, spreadsheet or slide is painted instead.
class BlankDocumentPlaceholder {
public:
    static constexpr QRgb kDefaultAccent = 0xFF64748B;

    // Fills the box with the empty page of the kind.
    static void paint(QPainter& painter, const QRectF& box, DocumentPlaceholderKind kind,
        const QColor& accent = QColor(kDefaultAccent));

    // True when the encoded image, decoded at a width of probeSize, is near-white and
    // near-uniform: every pixel (a fully transparent one counts as white) has each colour
    // channel at minWhiteLevel or more, and no channel varies by more than tolerance.
    // Anything that does not decode is not blank.
    static bool isNearUniformImage(
        const QByteArray& bytes, int probeSize = 96, int tolerance = 10, int minWhiteLevel = 225);
    // The same test on a worker thread, so a folder of documents does not hold the UI.
    static QCoro::Task<bool> isNearUniformImageAsync(QByteArray bytes);
};

} // namespace korvane
