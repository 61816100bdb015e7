/*
 * Paints an empty text page, slide or sheet into a box, and tests whether an encoded picture is
 * blank. paint() prepares the painter and hands the box to one helper per kind; the helpers derive
 * their shapes from the box, so the same code serves small and large ones. The blank test decodes
 * a scaled copy and stops at the first pixel that fails. Its async form runs the test on the
 * picture decoding pool and resumes with the result.
 */
#include "features/files/presentation/blank_document_placeholder.h"

#include "design_system/support/untrusted_images.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cmath>

namespace korvane {

namespace {

const QColor kRule(0xE2, 0xE8, 0xF0);
const QColor kBand(0xF1, 0xF5, 0xF9);
const QColor kMuted(0x94, 0xA3, 0xB8);

// Scales the alpha the colour already has: an accent at 0.5 faded by 0.35 ends near 0.175.
QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Bars start at 12 % of the height and end before 90 %. In a box 200 px high the thickness of 9 is
// clamped to 8, the step is 14.4, and eleven bars fit, from y = 24 to y = 168.
void paintTextPage(QPainter& painter, const QRectF& box, const QColor& accent)
{
    static constexpr std::array<qreal, 9> kWidths { 0.55, 0.9, 0.84, 0.88, 0.6, 0.9, 0.86, 0.78, 0.4 };
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal t = std::clamp(0.045 * h, 3.0, 8.0);
    const qreal left = 0.12 * w;
    const qreal span = w - 0.24 * w;
    int index = 0;
    for (qreal y = 0.12 * h; y + t < 0.9 * h; y += 1.8 * t, ++index) {
        QPainterPath bar;
        bar.addRoundedRect(
            QRectF(box.left() + left, box.top() + y, kWidths[index % kWidths.size()] * span, t), t / 2, t / 2);
        // Widths repeat after nine bars but the accent follows the running index, so the tenth bar
        // has the first one's width and stays grey.
        painter.fillPath(bar, index == 0 ? faded(accent, 0.35) : kRule);
    }
}

// A dashed rectangle drawn side by side from the top-left corner, clockwise, each side
// starting its dashes afresh.
void paintDashedBox(QPainter& painter, const QRectF& rect)
{
    const std::array<std::pair<QPointF, QPointF>, 4> sides { {
        { rect.topLeft(), rect.topRight() },
        { rect.topRight(), rect.bottomRight() },
        { rect.bottomRight(), rect.bottomLeft() },
        { rect.bottomLeft(), rect.topLeft() },
    } };
    painter.setPen(QPen(kMuted, 1));
    for (const auto& [from, to] : sides) {
        const QPointF delta = to - from;
        const qreal length = std::hypot(delta.x(), delta.y());
        // A side without length has no direction: the division below would give no usable unit
        // vector.
        if (length <= 0)
            continue;
        const QPointF unit = delta / length;
        // Dashes of 5 with gaps of 4, the last cut at the corner: a side of 12 gets 0 to 5 and 9
        // to 12.
        for (qreal start = 0; start < length; start += 9)
            painter.drawLine(from + unit * start, from + unit * std::min(start + 5, length));
    }
}

// The height follows 16:9 until it reaches 86 % of the box; the width is not reduced then. A 320
// by 100 box gives 275.2 by 86, wider than 16:9.
void paintSlide(QPainter& painter, const QRectF& box, const QColor& accent)
{
    const qreal width = 0.86 * box.width();
    const qreal height = std::min(width * 9 / 16, 0.86 * box.height());
    const QRectF slide(box.center().x() - width / 2, box.center().y() - height / 2, width, height);
    painter.fillRect(QRectF(slide.left(), slide.top(), width, 0.06 * height), faded(accent, 0.45));
    painter.setPen(QPen(kRule, 1.5));
    // drawRect() also fills with the current brush, which would cover the accent band just
    // painted.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(slide);
    const auto part = [&](qreal top, qreal bottom) {
        return QRectF(slide.left() + 0.08 * width, slide.top() + top * height, 0.84 * width, (bottom - top) * height);
    };
    paintDashedBox(painter, part(0.14, 0.36));
    paintDashedBox(painter, part(0.44, 0.86));
}

// Letters count from 1 with no zero digit, hence the n - 1 in both steps: index 25 gives Z, 26
// gives AA, and 27 gives B, then A in front, so AB.
QString columnLetters(int index)
{
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

void paintSheet(QPainter& painter, const QRectF& box, const QColor& accent)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal header = std::clamp(0.09 * h, 10.0, 28.0);
    const qreal gutter = std::clamp(0.1 * w, 12.0, 34.0);
    const QPointF o = box.topLeft();
    // The bands go first so that the accent line and the grid stay visible over them.
    painter.fillRect(QRectF(o.x(), o.y(), w, header), kBand);
    painter.fillRect(QRectF(o.x(), o.y(), gutter, h), kBand);
    painter.fillRect(QRectF(o.x(), o.y() + header - 2, w, 2), faded(accent, 0.55));
    const int columns = w >= 200 ? 7 : 4;
    const int rows = h >= 200 ? 12 : 6;
    const qreal c = (w - gutter) / columns;
    const qreal r = (h - header) / rows;
    painter.setPen(QPen(kRule, 1));
    for (int i = 0; i <= columns; ++i)
        painter.drawLine(QPointF(o.x() + gutter + i * c, o.y()), QPointF(o.x() + gutter + i * c, o.y() + h));
    for (int j = 0; j <= rows; ++j)
        painter.drawLine(QPointF(o.x(), o.y() + header + j * r), QPointF(o.x() + w, o.y() + header + j * r));
    // Narrow sheets keep the grid but get no column letters or row numbers.
    if (w < 96)
        return;
    QFont font = painter.font();
    font.setWeight(QFont::Medium);
    font.setPixelSize(std::max(1, int(std::round(std::clamp(0.45 * r, 6.0, 12.0)))));
    painter.setFont(font);
    painter.setPen(kMuted);
    const auto centred = [&](const QPointF& at, const QString& text) {
        painter.drawText(QRectF(at.x() - 40, at.y() - 20, 80, 40), Qt::AlignCenter, text);
    };
    for (int i = 0; i < columns; ++i)
        centred(o + QPointF(gutter + i * c + c / 2, header / 2), columnLetters(i));
    for (int j = 0; j < rows; ++j)
        centred(o + QPointF(gutter / 2, header + j * r + r / 2), QString::number(j + 1));
}

} // namespace

void BlankDocumentPlaceholder::paint(
    QPainter& painter, const QRectF& box, DocumentPlaceholderKind kind, const QColor& accent)
{
    painter.save();
    // Intersecting keeps a clip the caller has set; replacing it could let the page spill outside.
    // restore() undoes this and all the pens, brushes and fonts the helpers set.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.fillRect(box, Qt::white);
    switch (kind) {
    case DocumentPlaceholderKind::textPage:
        paintTextPage(painter, box, accent);
        break;
    case DocumentPlaceholderKind::presentation:
        paintSlide(painter, box, accent);
        break;
    case DocumentPlaceholderKind::spreadsheet:
        paintSheet(painter, box, accent);
        break;
    }
    painter.restore();
}

bool BlankDocumentPlaceholder::isNearUniformImage(
    const QByteArray& bytes, int probeSize, int tolerance, int minWhiteLevel)
{
    if (!mayDecodeUntrustedImage(bytes))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    // A small file may announce a huge picture: refused before anything is allocated.
    const QSize source = boundedPictureSource(reader);
    if (!source.isValid())
        return false;
    // Must be set before read(). The 64-bit product cannot overflow, and the minimum of 1 keeps
    // very flat pictures decodable: 2000 by 10 at width 96 would otherwise get height 0. A
    // probeSize of 0 or less decodes at full size.
    if (probeSize > 0)
        reader.setScaledSize(QSize(probeSize, std::max(1, int(qint64(source.height()) * probeSize / source.width()))));
    const QImage frame = reader.read();
    if (frame.isNull())
        return false;
    // Gives four bytes per pixel in the order R, G, B, A on any platform. Premultiplied colours
    // make half-transparent white read as about 128, so it fails the default white level.
    const QImage pixels = frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    std::array<int, 3> lowest { 255, 255, 255 };
    std::array<int, 3> highest { 0, 0, 0 };
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* line = pixels.constScanLine(y);
        for (int x = 0; x < pixels.width(); ++x) {
            const uchar* px = line + 4 * x;
            // Premultiplied, a fully transparent pixel is 0, 0, 0 and would read as black.
            const bool clear = px[3] == 0;
            for (int channel = 0; channel < 3; ++channel) {
                const int value = clear ? 255 : px[channel];
                lowest[channel] = std::min(lowest[channel], value);
                highest[channel] = std::max(highest[channel], value);
                // The range is kept per channel, so an even cream of 255, 255, 240 passes by
                // default, while 250 and 239 in one channel differ by 11 and fail.
                if (value < minWhiteLevel || highest[channel] - lowest[channel] > tolerance)
                    return false;
            }
        }
    }
    return pixels.width() > 0 && pixels.height() > 0;
}

// Takes the bytes by value: they must outlive the suspension, when a caller's reference could be
// gone. The worker holds its own copy.
QCoro::Task<bool> BlankDocumentPlaceholder::isNearUniformImageAsync(QByteArray bytes)
{
    QFuture<bool> probing = QtConcurrent::run(&pictureDecodingPool(), [bytes] { return isNearUniformImage(bytes); });
    const bool blank = co_await probing;
    co_return blank;
}

} // namespace korvane
