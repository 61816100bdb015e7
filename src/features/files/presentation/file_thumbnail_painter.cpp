/*
 * Draws the preview square of one drive item from the values in Input, keeping nothing between
 * calls. paint() sets a rounded clip, picks one drawing from the thumbnail state and the item's
 * type, and passes it to a helper in the anonymous namespace or to paintIconFallback(), which
 * serves when nothing better can be shown. Sizes follow the shorter side of the square, with
 * limits on the text sizes. The helpers may leave another font, pen or brush on the painter; the
 * save and restore in paint() put these back.
 */
#include "features/files/presentation/file_thumbnail_painter.h"

#include "design_system/color/color_scheme.h"
#include "design_system/support/app_icon.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/domain/document_placeholder_kind.h"
#include "features/files/presentation/blank_document_placeholder.h"
#include "features/files/presentation/file_icons.h"
#include "shared_models/drive_item.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// The label is measured first and the chip sized to it, so its width is not bound to the box. On a
// document the chip sits in the lower left corner; under an icon it is centred.
void paintChip(
    QPainter& painter, const QString& label, const QRectF& anchorBox, qreal side, const QColor& tint, bool onDocument)
{
    QFont font;
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // Cut to whole pixels after the clamp: on a document a side of 64 gives 7.04, raised to 8, and
    // a side of 200 gives 22, lowered to 12.
    font.setPixelSize(int(std::clamp(side * (onDocument ? 0.11 : 0.13), 8.0, onDocument ? 12.0 : 13.0)));
    const QFontMetricsF metrics(font);
    const qreal padX = side * (onDocument ? 0.05 : 0.06);
    const qreal padY = side * (onDocument ? 0.015 : 0.02);
    const QSizeF size(metrics.horizontalAdvance(label) + 2 * padX, metrics.height() + 2 * padY);
    QRectF chip;
    if (onDocument) {
        chip = QRectF(anchorBox.left() + side * 0.06, anchorBox.bottom() - side * 0.06 - size.height(), size.width(),
            size.height());
    } else {
        chip = QRectF(anchorBox.center().x() - size.width() / 2, anchorBox.bottom() - side * 0.12 - size.height(),
            size.width(), size.height());
    }
    QPainterPath path;
    path.addRoundedRect(chip, 6, 6);
    // fillPath uses only the fill, so whatever pen the painter holds draws no outline here.
    painter.fillPath(path, tint);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(chip, Qt::AlignCenter | Qt::TextSingleLine, label);
}

// A still drawing: the arc does not turn, and the ring stays 14 units wide whatever the box.
void paintSpinner(QPainter& painter, const QRectF& box, const ColorScheme& scheme)
{
    painter.fillRect(box, scheme.surfaceContainerHighest);
    const QRectF ring(box.center().x() - 7, box.center().y() - 7, 14, 14);
    painter.setPen(QPen(withAlpha(scheme.primary, 0.25), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(scheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so the arc
    // starts at twelve o'clock and sweeps 100 degrees clockwise.
    painter.drawArc(ring, 90 * 16, -100 * 16);
}

void paintSnippet(QPainter& painter, const QRectF& box, const QString& snippet, const ColorScheme& scheme)
{
    painter.fillRect(box, scheme.surfaceContainerLowest);
    const qreal side = FileThumbnailPainter::side(box);
    const QRectF inner = box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08);
    QFont font(QStringLiteral("monospace"));
    font.setFamilies({ QStringLiteral("monospace"), QStringLiteral("Courier New"), QStringLiteral("monospace") });
    font.setStyleHint(QFont::Monospace);
    // A side of 100 gives 8.5, rounded to 9 pixels, hence rows 11.25 high and at most 7 of them.
    font.setPixelSize(std::max(1, int(std::round(FileThumbnailPainter::snippetFontSize(side)))));
    const qreal lineHeight = font.pixelSize() * 1.25;
    const int maxLines = FileThumbnailPainter::snippetMaxLines(side);
    painter.save();
    // Replaces the rounded clip of paint() until the restore below, so text stops at the margin.
    painter.setClipRect(inner);
    painter.setFont(font);
    painter.setPen(scheme.onSurfaceVariant);
    // Laid out by hand: plain text, wrapped anywhere, at the line height of the excerpt.
    int lines = 0;
    // Set once a row is needed beyond maxLines; it ends the loop and calls for the fade at the
    // bottom.
    bool overflow = false;
    const QStringList paragraphs = snippet.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        // Each paragraph has its own layout, while the row count runs on across them and sets the
        // vertical position.
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        int placed = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            any = true;
            if (lines >= maxLines) {
                overflow = true;
                break;
            }
            line.setLineWidth(inner.width());
            line.setPosition(QPointF(0, lines * lineHeight));
            ++lines;
            ++placed;
        }
        layout.endLayout();
        // Covers a layout that returns no line, so that an empty paragraph still takes up one row
        // and blank lines of the text are kept.
        if (!any) {
            if (lines >= maxLines)
                overflow = true;
            else
                ++lines;
        }
        // Only the placed lines: the one that found no room was never positioned and would
        // be drawn over the first line.
        for (int i = 0; i < placed; ++i)
            layout.lineAt(i).draw(&painter, inner.topLeft());
        if (overflow)
            break;
    }
    painter.restore();
    // Rows can outgrow the inner box without overflow being set: on a side of 30, four rows of 7.5
    // need 30 while the inner box has 25.2.
    if (overflow || lines * lineHeight > inner.height()) {
        // Starts one and a half rows above the lowest end of the text: in a square of side 100
        // placed at 0 that end is 86.75 and the fade starts at 69.875.
        const qreal fadeTop = std::min(inner.bottom(), inner.top() + maxLines * lineHeight) - lineHeight * 1.5;
        QLinearGradient fade(0, fadeTop, 0, inner.bottom() + side * 0.08);
        // The same colour without opacity, so that only the opacity changes along the gradient.
        QColor clear = scheme.surfaceContainerLowest;
        clear.setAlphaF(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, scheme.surfaceContainerLowest);
        painter.fillRect(QRectF(box.left(), fadeTop, box.width(), box.bottom() - fadeTop), fade);
    }
}

// With contain the whole picture is visible and may leave strips free; without it the box is
// filled and the clip cuts the excess evenly on both sides.
void drawImage(QPainter& painter, const QImage& image, const QRectF& box, bool contain)
{
    // The size in logical units: 200 pixels at a ratio of 2 count as 100.
    const QSizeF natural = QSizeF(image.size()) / std::max<qreal>(1, image.devicePixelRatio());
    // A 200 by 100 picture in a 50 by 50 box becomes 50 by 25 when contained and 100 by 50 when it
    // has to cover.
    const QSizeF size = natural.scaled(box.size(), contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    QRectF target(
        box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height());
    // A picture decoded at the size shown is copied on whole pixels, without resampling.
    if (std::abs(size.width() - natural.width()) < 0.5 && std::abs(size.height() - natural.height()) < 0.5)
        target = QRectF(QPointF(std::round(target.left()), std::round(target.top())), natural);
    painter.save();
    // Intersecting keeps the rounded corners set by paint(); replacing the clip would lose them.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

// The white page of a document, its border and, on larger thumbnails, the type label.
void paintDocumentFrame(QPainter& painter, const FileThumbnailPainter::Input& input, const ColorScheme& scheme)
{
    const qreal s = FileThumbnailPainter::side(input.rect);
    painter.setPen(QPen(withAlpha(scheme.outlineVariant, 0.8), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one unit wide is centred on its path, so without the half-unit inset the outer half of
    // the border would fall outside the clip.
    painter.drawRoundedRect(input.rect.adjusted(0.5, 0.5, -0.5, -0.5), input.radius, input.radius);
    const QString label = fileExtensionLabel(*input.item);
    if (FileThumbnailPainter::showsLabel(s, input.labelAllowed, label))
        paintChip(painter, label, input.rect, s, fileTypeColor(*input.item, scheme), true);
}

} // namespace

bool FileThumbnailPainter::showsLabel(qreal side, bool allowed, const QString& label)
{
    return allowed && !label.isEmpty() && side >= 64;
}

// A side of 64 gives 5.44, raised to 6, and a side of 200 gives 17, lowered to 11.
qreal FileThumbnailPainter::snippetFontSize(qreal side)
{
    return std::clamp(side * 0.085, 6.0, 11.0);
}

// A side of 40 gives 3.07, raised to 4, and a side of 260 gives 20, lowered to 14.
int FileThumbnailPainter::snippetMaxLines(qreal side)
{
    return int(std::floor(std::clamp(side / 13, 4.0, 14.0)));
}

// Called directly, without paint(), this applies no rounded clip and does not restore the painter.
void FileThumbnailPainter::paintIconFallback(QPainter& painter, const Input& input, const ColorScheme& scheme)
{
    const DriveItem& item = *input.item;
    const QRectF& box = input.rect;
    const qreal s = side(box);
    if (item.isFolder()) {
        painter.fillRect(box, withAlpha(scheme.primaryContainer, 0.4));
        const qreal iconSide = s * 0.5;
        AppIcon::paint(painter, fileIconFor(item),
            QRectF(box.center().x() - iconSide / 2, box.center().y() - iconSide / 2, iconSide, iconSide),
            input.iconColor.isValid() ? input.iconColor : scheme.primary);
        return;
    }
    const QColor tint = fileTypeColor(item, scheme);
    painter.fillRect(box, blendOver(scheme.surfaceContainerHighest, withAlpha(tint, 0.1)));
    const QString label = fileExtensionLabel(item);
    const bool labelled = showsLabel(s, input.labelAllowed, label);
    const qreal iconSide = s * (labelled ? 0.4 : 0.5);
    // The icon shrinks and moves up to make room for the chip: in a square of side 100 it spans 20
    // to 60 with a label and 25 to 75 without.
    const qreal iconTop = labelled ? box.center().y() - iconSide * 0.75 : box.center().y() - iconSide / 2;
    AppIcon::paint(painter, fileIconFor(item), QRectF(box.center().x() - iconSide / 2, iconTop, iconSide, iconSide),
        input.iconColor.isValid() ? input.iconColor : tint);
    if (labelled)
        paintChip(painter, label, box, s, tint, false);
}

void FileThumbnailPainter::paint(QPainter& painter, const Input& input, const ColorScheme& scheme)
{
    // Returns before the save, so there is no state to restore.
    if (!input.item)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(input.rect, input.radius, input.radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    const ThumbnailState* state = input.state;
    const DriveItem& item = *input.item;
    const bool hasBytes = state && state->bytes && !state->bytes->isEmpty();
    const bool hasSnippet = state && state->snippet && !state->snippet->isEmpty();
    const qreal s = side(input.rect);
    // The spinner shows only while there is nothing else: content already present stays visible
    // during a further load.
    if (state && state->loading && !hasBytes && !hasSnippet) {
        paintSpinner(painter, input.rect, scheme);
    } else if (hasSnippet) {
        // An excerpt takes precedence over picture bytes when the state holds both.
        paintSnippet(painter, input.rect, *state->snippet, scheme);
    } else if (hasBytes && thumbnail_rules::isSvg(item)) {
        if (input.image) {
            painter.fillRect(input.rect, Qt::white);
            drawImage(painter, *input.image, input.rect.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08), true);
        } else {
            paintIconFallback(painter, input, scheme);
        }
    } else if (!hasBytes) {
        paintIconFallback(painter, input, scheme);
    } else if (const std::optional<DocumentPlaceholderKind> kind = placeholderKindForMime(item.mimeType);
               kind && state->blankDocument && thumbnail_rules::isDocument(item)) {
        // Tested before the missing picture below, because the placeholder is drawn without one.
        BlankDocumentPlaceholder::paint(painter, input.rect, *kind, fileTypeColor(item, scheme));
        paintDocumentFrame(painter, input, scheme);
    } else if (!input.image) {
        paintIconFallback(painter, input, scheme);
    } else if (thumbnail_rules::isDocument(item)) {
        // White fills the strips that a contained page leaves free.
        painter.fillRect(input.rect, Qt::white);
        drawImage(painter, *input.image, input.rect, true);
        paintDocumentFrame(painter, input, scheme);
    } else {
        drawImage(painter, *input.image, input.rect, false);
    }
    painter.restore();
}

} // namespace korvane
