/*
 * Paints one icon into a fixed square, asking the stored function for the colour at each paint.
 * The widget ignores the mouse, so clicks reach whatever lies beneath it.
 */
#include "features/drives/presentation/glyph_view.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>

namespace korvane {

GlyphView::GlyphView(AppIconGlyph glyph, int size, ColorOf color, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_color(std::move(color))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AppIcon::paint(painter, m_glyph, QRectF(rect()), m_color(AppTheme::of(this).colors()));
}

} // namespace korvane

#include "moc_glyph_view.cpp"
