/*
 * Holds the painted building blocks of the sharing screens: a rounded surface, an icon tile, a
 * label that shortens its text, an expiry tile, and the colour and glyph of each file family. The
 * painted widgets look up theme colours while painting, whereas colours handed to them stay as
 * given. The label keeps its full text apart from the shown one, and refit() derives the second
 * from the first after each resize or text change.
 */
#include "features/sharing/presentation/share_visuals.h"

#include "core/common/file_name_bytes.h"
#include "design_system/color/color_scheme.h"
#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace korvane {

ShareSurface::ShareSurface(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void ShareSurface::setLook(Look look)
{
    m_look = std::move(look);
    update();
}

void ShareSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel border on pixel centres, so it stays crisp and is
    // not cut at the widget's edge.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_look.shadow) {
        // A soft shadow below: a few widening, fading rings.
        const QColor shadow = AppTheme::of(this).colors().shadow;
        for (int i = 1; i <= 6; ++i) {
            QColor ring = shadow;
            // Ring 1 has an alpha of 0.072 and ring 6 one of 0.012. Ring 6 reaches 4 pixels past
            // each side, 2 above and 8 below, which makes the shadow hang downwards. The rings
            // overlap, so the tint builds up near the box, and the fill is painted over them
            // afterwards.
            ring.setAlphaF(0.012 * (7 - i));
            QPainterPath path;
            path.addRoundedRect(box.adjusted(-i + 2, -i + 4, i - 2, i + 2), m_look.radius + i, m_look.radius + i);
            painter.fillPath(path, ring);
        }
    }
    QPainterPath path;
    path.addRoundedRect(box, m_look.radius, m_look.radius);
    painter.fillPath(path, m_look.fill);
    // An invalid colour, such as a default QColor(), means no border.
    if (m_look.border.isValid()) {
        painter.setPen(QPen(m_look.border, 1));
        painter.drawPath(path);
    }
}

ShareIconTile::ShareIconTile(AppIconGlyph glyph, int side, int iconSize, QColor iconColor, QColor fill, qreal radius,
    QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_side(side)
    , m_iconSize(iconSize)
    , m_iconColor(std::move(iconColor))
    , m_fill(std::move(fill))
    , m_radius(radius)
{
    setFixedSize(side, side);
}

QSize ShareIconTile::sizeHint() const
{
    return { m_side, m_side };
}

void ShareIconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_fill);
    // Centres the icon: a side of 72 and an icon of 36 give 18. Dividing by 2.0 keeps the half
    // pixel when the difference is odd.
    const qreal inset = (m_side - m_iconSize) / 2.0;
    AppIcon::paint(painter, m_glyph, QRectF(inset, inset, m_iconSize, m_iconSize), m_iconColor);
}

ShareElidedLabel::ShareElidedLabel(const QString& text, TextLevel level, TextTone tone, int lines, QWidget* parent)
    : TextLabel(displayName(text), level, tone, parent)
    , m_full(displayName(text))
    , m_lines(std::max(1, lines))
{
    // Names are shown literally; with automatic detection, one that looks like markup would be
    // rendered as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(m_lines > 1);
    setToolTip(displayNameWrapping(text));
    // Ignoring the width hint lets a layout make the label narrower than its text, which is what
    // gives refit() something to shorten.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ShareElidedLabel::setFullText(const QString& text)
{
    const QString shown = displayName(text);
    // Compares the displayed forms, so an unchanged name costs neither a new measurement nor a
    // layout pass.
    if (shown == m_full)
        return;
    m_full = shown;
    setToolTip(displayNameWrapping(text));
    refit();
    updateGeometry();
}

int ShareElidedLabel::naturalWidth() const
{
    const QMargins margins = contentsMargins();
    // Measures the full text, not text(), which may already be shortened and would report too
    // small a width.
    return fontMetrics().horizontalAdvance(m_full) + margins.left() + margins.right() + 2 * margin();
}

QSize ShareElidedLabel::minimumSizeHint() const
{
    return { 0, fontMetrics().lineSpacing() };
}

void ShareElidedLabel::resizeEvent(QResizeEvent* event)
{
    TextLabel::resizeEvent(event);
    refit();
}

void ShareElidedLabel::refit()
{
    const QFontMetrics metrics = fontMetrics();
    // At least 1, since the label can be measured before a layout has given it any width.
    const int width = std::max(1, contentsRect().width());
    QString shown = m_full;
    if (m_lines == 1) {
        shown = metrics.elidedText(m_full, Qt::ElideRight, width);
    } else if (metrics.horizontalAdvance(m_full) > width * m_lines) {
        // Wrapping at words leaves gaps at line ends, so four average characters are held back.
        // With two lines of 200 pixels and an average of 7, a text wider than 400 is cut to 372.
        shown = metrics.elidedText(m_full, Qt::ElideRight, width * m_lines - metrics.averageCharWidth() * 4);
    }
    // A changed text can start another layout pass and with it another resize; skipping an equal
    // one lets that settle.
    if (shown != text())
        setText(shown);
    setMaximumHeight(metrics.lineSpacing() * m_lines + 2);
}

QColor publicFileColor(PublicFileFamily family, const QWidget* context)
{
    // The family colours are fixed in both light and dark themes; the context is needed just for
    // the last return, where other files take the theme's primary colour.
    switch (family) {
    case PublicFileFamily::image:
        return QColor(0x1E88E5);
    case PublicFileFamily::pdf:
        return QColor(0xE53935);
    case PublicFileFamily::video:
        return QColor(0x8E24AA);
    case PublicFileFamily::audio:
        return QColor(0x00897B);
    case PublicFileFamily::document:
        return QColor(0x1565C0);
    case PublicFileFamily::spreadsheet:
        return QColor(0x2E7D32);
    case PublicFileFamily::presentation:
        return QColor(0xEF6C00);
    case PublicFileFamily::archive:
        return QColor(0x6D4C41);
    case PublicFileFamily::other:
        break;
    }
    return AppTheme::of(context).colors().primary;
}

AppIconGlyph publicFileGlyph(PublicFileFamily family)
{
    switch (family) {
    case PublicFileFamily::image:
        return AppIconGlyph::Image;
    case PublicFileFamily::pdf:
        return AppIconGlyph::Pdf;
    case PublicFileFamily::video:
        return AppIconGlyph::Video;
    case PublicFileFamily::audio:
        return AppIconGlyph::Audio;
    case PublicFileFamily::document:
        return AppIconGlyph::Document;
    case PublicFileFamily::spreadsheet:
        return AppIconGlyph::Spreadsheet;
    case PublicFileFamily::presentation:
        return AppIconGlyph::Presentation;
    case PublicFileFamily::archive:
        return AppIconGlyph::FolderZip;
    case PublicFileFamily::other:
        break;
    }
    return AppIconGlyph::File;
}

void makeBold(QWidget* widget)
{
    // Starts from the widget's current font, so its size and family survive and only the weight
    // changes.
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void ShareExpiryTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = AppTheme::of(this).colors();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // The hover state is read while painting, so the tint follows the pointer only as far as
    // entering and leaving cause a repaint.
    if (underMouse())
        painter.fillPath(shape, withAlpha(colors.onSurface, 0.04));
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.drawPath(shape);
}

} // namespace korvane

#include "moc_share_visuals.cpp"
