/*
 * Checks the three steps that put an empty page in place of a blank office document: the kind
 * found from the mime type, the test for a nearly uniform picture, and the painter's choice
 * between picture and placeholder. The first two are called directly on built values. The painter
 * draws on an in-memory canvas, whose pixels are then read back or compared with those of a second
 * rendering.
 */
#include "design_system/theme/app_theme.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/domain/document_placeholder_kind.h"
#include "features/files/presentation/blank_document_placeholder.h"
#include "features/files/presentation/file_thumbnail_painter.h"
#include "shared_models/drive_item.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtTest/QTest>

using namespace korvane;

namespace {

// The check under test takes encoded bytes. PNG is lossless, so the exact channel values chosen in
// the rows survive the encoding.
QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The format has an alpha channel, without which the fully transparent row could not be told from
// an opaque one.
QImage filled(const QColor& color)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Takes the image by value, so the caller's picture stays as it was; one pixel out of 96 x 96 =
// 9216 is changed.
QImage withPixel(QImage image, QRgb pixel)
{
    image.setPixel(40, 40, pixel);
    return image;
}

// No picture is set in the input, which leaves the snippet as the content to draw. The item and
// the state are passed by address and have to live until paint returns.
QImage paintedExcerpt(const QString& snippet)
{
    DriveItem item;
    item.id = QStringLiteral("n");
    item.name = QStringLiteral("Notes.md");
    item.kind = ItemKind::File;
    ThumbnailState state;
    state.snippet = snippet;
    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    FileThumbnailPainter::Input input;
    input.item = &item;
    input.rect = QRectF(0, 0, 100, 100);
    input.radius = 0;
    input.labelAllowed = false;
    input.state = &state;
    FileThumbnailPainter::paint(painter, input, AppTheme::light().colors());
    return canvas;
}

} // namespace

// New office documents render as white pages: those are recognised and drawn as an
// empty page of their kind, never for a PDF.
class BlankDocumentPlaceholderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindsByMime_data()
    {
        QTest::addColumn<QString>("mime");
        // The kind is held as an int so that -1 can stand for "no placeholder"; the test turns an
        // empty optional into the same -1.
        QTest::addColumn<int>("kind");
        QTest::newRow("word in capitals") << "APPLICATION/MSWORD" << int(DocumentPlaceholderKind::textPage);
        QTest::newRow("opendocument sheet")
            << "application/vnd.oasis.opendocument.spreadsheet" << int(DocumentPlaceholderKind::spreadsheet);
        QTest::newRow("ooxml slides") << "application/vnd.openxmlformats-officedocument.presentationml.presentation"
                                      << int(DocumentPlaceholderKind::presentation);
        QTest::newRow("pdf") << "application/pdf" << -1;
        QTest::newRow("none") << QString() << -1;
    }
    void kindsByMime()
    {
        QFETCH(QString, mime);
        QFETCH(int, kind);
        // The "none" row holds a null QString, which becomes an absent mime type here and not an
        // empty one.
        const std::optional<DocumentPlaceholderKind> found
            = placeholderKindForMime(mime.isNull() ? std::nullopt : std::optional(mime));
        QCOMPARE(found ? int(*found) : -1, kind);
    }

    void nearUniformImages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("blank");
        QTest::newRow("fully transparent") << encoded(filled(Qt::transparent)) << true;
        // A uniform light grey counts as blank, so the page need not be pure white.
        QTest::newRow("light grey at 230") << encoded(filled(QColor(230, 230, 230))) << true;
        QTest::newRow("one channel at 214") << encoded(withPixel(filled(Qt::white), qRgb(255, 214, 255))) << false;
        // 255 - 240 = 15. The pixel is lighter than the grey of 230 accepted above, so it is the
        // difference within the picture that rules it out, not its darkness.
        QTest::newRow("spread of 15") << encoded(withPixel(filled(Qt::white), qRgb(240, 240, 240))) << false;
        QImage page(1200, 1700, QImage::Format_RGB32);
        page.fill(Qt::white);
        QTest::newRow("large white page, probed small") << encoded(page) << true;
        // Bytes that cannot be decoded count as not blank, which keeps them from being taken for
        // an empty document.
        QTest::newRow("not an image") << QByteArray("not an image") << false;
    }
    void nearUniformImages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, blank);
        QCOMPARE(BlankDocumentPlaceholder::isNearUniformImage(bytes), blank);
    }

    // The spreadsheet's header band shows where its blank rendering was; a PDF with the
    // same flag keeps its picture.
    void blankDocumentsPaintTheirPlaceholder_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("blankFlag");
        QTest::addColumn<bool>("placeholder");
        const QString sheet = QStringLiteral("application/vnd.ms-excel");
        QTest::newRow("blank sheet") << sheet << true << true;
        QTest::newRow("sheet with content") << sheet << false << false;
        // The flag alone is not enough: the mime type must also have a placeholder kind, which a
        // PDF has not.
        QTest::newRow("pdf is never a placeholder") << QStringLiteral("application/pdf") << true << false;
    }
    void blankDocumentsPaintTheirPlaceholder()
    {
        QFETCH(QString, mime);
        QFETCH(bool, blankFlag);
        QFETCH(bool, placeholder);
        DriveItem item;
        item.id = QStringLiteral("x");
        item.name = QStringLiteral("Budget.xls");
        item.kind = ItemKind::File;
        item.mimeType = mime;
        ThumbnailState state;
        // These bytes are no valid image; the red that may show on the canvas comes from the
        // picture given as input.image.
        state.bytes = QByteArray("picture");
        state.blankDocument = blankFlag;
        const QImage picture = filled(Qt::red);
        QImage canvas(200, 200, QImage::Format_ARGB32);
        canvas.fill(Qt::black);
        {
            // The inner block ends the painter before the canvas is read.
            QPainter painter(&canvas);
            FileThumbnailPainter::Input input;
            input.item = &item;
            input.rect = QRectF(0, 0, 200, 200);
            input.radius = 0;
            input.labelAllowed = false;
            input.state = &state;
            input.image = &picture;
            FileThumbnailPainter::paint(painter, input, AppTheme::light().colors());
        }
        const QColor centre = canvas.pixelColor(100, 100);
        // Both checks work in both directions: a red centre means the picture was drawn, and must
        // go with a gutter pixel that is not the sheet's colour.
        QCOMPARE(centre == QColor(Qt::red), !placeholder);
        // The row-number gutter of the empty sheet.
        QCOMPARE(canvas.pixelColor(6, 100) == QColor(0xF1, 0xF5, 0xF9), placeholder);
    }
    // An excerpt longer than the box shows its first lines as they are: the line that
    // found no room is not drawn over the first one.
    void longExcerptKeepsItsFirstLineClean()
    {
        // Thirteen lines in all, a short "x" and twelve wide ones, so anything drawn over the
        // first line would stand out beside the "x".
        QString overflowing = QStringLiteral("x");
        for (int i = 0; i < 12; ++i)
            overflowing += QStringLiteral("\nWWWWWWWWWWWW");
        const QImage alone = paintedExcerpt(QStringLiteral("x"));
        const QImage crowded = paintedExcerpt(overflowing);
        // The cast drops the fraction: a font size of 10 would give 12.5, hence 12.
        const int lineHeight = int(FileThumbnailPainter::snippetFontSize(100) * 1.25);
        // Just the top strip is compared, since further down the two excerpts are meant to differ.
        QCOMPARE(crowded.copy(0, 0, 100, 8 + lineHeight), alone.copy(0, 0, 100, 8 + lineHeight));
    }
};

KORVANE_TEST(BlankDocumentPlaceholderTest)

#include "blank_document_placeholder_test.moc"
