/*
 * Draws a shadow by rasterising the rounded shape as an alpha mask, blurring it, tinting it and
 * drawing the resulting pixmap under the caller's offset. paintElevation() turns one elevation
 * into two such paint() calls. Finished pixmaps live in QPixmapCache, so repeated paints with the
 * same parameters skip the blur while the entry survives; that cache belongs to the GUI thread.
 */
#include "design_system/support/shadow_painter.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <vector>

namespace korvane {

namespace {
// One horizontal then vertical box-blur pass over an 8-bit alpha mask, edges clamped.
// The shadows of large cards are painted with the window's first frame: the vertical pass
// runs row by row over a copy (with a running sum per column) so that it reads memory in
// order, and the pixels are reached through one pointer rather than a detach check per
// access.
void boxBlur(QImage& mask, int radius)
{
    if (radius < 1)
        return;
    const int w = mask.width();
    const int h = mask.height();
    if (w <= 0 || h <= 0)
        return;
    const qsizetype stride = mask.bytesPerLine();
    uchar* const bits = mask.bits();
    const int window = 2 * radius + 1;
    std::vector<uchar> line(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        uchar* row = bits + y * stride;
        // The row is overwritten as the window slides, yet values leaving the window must be the
        // unblurred ones.
        std::copy(row, row + w, line.begin());
        int sum = 0;
        // Positions past an end count as the edge pixel, so the sum holds exactly `window` values
        // from the start.
        for (int k = -radius; k <= radius; ++k)
            sum += line[static_cast<size_t>(std::clamp(k, 0, w - 1))];
        for (int x = 0; x < w; ++x) {
            row[x] = static_cast<uchar>(sum / window);
            // Sliding costs one addition and one subtraction whatever the radius. With radius 1,
            // the row 0 0 30 30 becomes 0 10 20 30.
            sum += line[static_cast<size_t>(std::min(x + radius + 1, w - 1))];
            sum -= line[static_cast<size_t>(std::max(x - radius, 0))];
        }
    }
    // Taken after the horizontal pass, so the vertical one works on its result; whole strides are
    // copied to keep the row offsets identical.
    const std::vector<uchar> source(bits, bits + stride * h);
    const auto sourceRow = [&](int y) { return source.data() + std::clamp(y, 0, h - 1) * stride; };
    std::vector<int> sums(static_cast<size_t>(w), 0);
    for (int k = -radius; k <= radius; ++k) {
        const uchar* row = sourceRow(k);
        for (int x = 0; x < w; ++x)
            sums[static_cast<size_t>(x)] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = bits + y * stride;
        const uchar* entering = sourceRow(y + radius + 1);
        const uchar* leaving = sourceRow(y - radius);
        for (int x = 0; x < w; ++x) {
            int& sum = sums[static_cast<size_t>(x)];
            // The sum covers `window` bytes, so the quotient stays within 0 to 255.
            out[x] = static_cast<uchar>(sum / window);
            sum += entering[x] - leaving[x];
        }
    }
}

QPixmap shadowPixmap(QSize shapeSize, qreal radius, qreal blur, const QColor& color, qreal dpr)
{
    // Whatever changes the pixels must be in the key, the colour's alpha included. The offset is
    // absent because it is applied when drawing.
    const QString key = QStringLiteral("korvane-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(shapeSize.width())
                            .arg(shapeSize.height())
                            .arg(radius)
                            .arg(blur)
                            .arg(color.rgba(), 8, 16)
                            .arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const int margin = static_cast<int>(std::ceil(blur));
    // Room for the blur on each side, in device pixels: a 100x40 shape with blur 4.5 gets margin
    // 5, hence 110x50, or 220x100 at ratio 2.
    const QSize full = (shapeSize + QSize(2 * margin, 2 * margin)) * dpr;
    QImage mask(full, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, shapeSize.width(), shapeSize.height()), radius, radius);
    }
    // Three box passes approximate a gaussian whose spread is the blur radius.
    const int pass = std::max(1, static_cast<int>(std::lround(blur * dpr / 3.0)));
    for (int i = 0; i < 3; ++i)
        boxBlur(mask, pass);
    QImage tinted(full, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        // SourceIn replaces the mask's black with the colour and multiplies the two alphas.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(tinted);
    result.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, result);
    return result;
}
} // namespace

void ShadowPainter::paint(
    QPainter& painter, const QRectF& shape, qreal radius, qreal blur, QPointF offset, const QColor& color)
{
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = shadowPixmap(shape.size().toSize(), radius, blur, color, dpr);
    // Must match the margin inside shadowPixmap(), or the shadow shifts against its shape.
    const qreal margin = std::ceil(blur);
    painter.drawPixmap(shape.topLeft() + offset - QPointF(margin, margin), pm);
}

qreal ShadowPainter::elevationReach(qreal elevation)
{
    // The ambient layer's blur (2 + 3e) plus its downward offset (e), the larger reach of the two
    // layers: elevation 4 gives 14 + 4 = 18.
    return elevation <= 0 ? 0 : std::ceil(3.0 * elevation + 2.0 + elevation);
}

void ShadowPainter::paintElevation(
    QPainter& painter, const QRectF& shape, qreal radius, qreal elevation, const QColor& shadowColor, qreal strength)
{
    if (elevation <= 0)
        return;
    const qreal e = std::min(elevation, 12.0);
    QColor key = shadowColor;
    // Replaces the alpha of shadowColor; the cap holds a large strength within the range
    // setAlphaF() accepts.
    key.setAlphaF(static_cast<float>(std::min(1.0, 0.16 * strength)));
    QColor ambient = shadowColor;
    ambient.setAlphaF(static_cast<float>(std::min(1.0, (0.06 + 0.012 * e) * strength)));
    // At elevation 5 and strength 1, the key layer has blur 5, offset 2.25 and alpha 0.16; the
    // ambient one has blur 17, offset 5 and alpha 0.12.
    paint(painter, shape, radius, 1.0 + e * 0.8, QPointF(0, 0.5 + e * 0.35), key);
    paint(painter, shape, radius, 2.0 + e * 3.0, QPointF(0, e), ambient);
}

} // namespace korvane
