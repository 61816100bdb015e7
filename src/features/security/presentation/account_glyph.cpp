/*
 * Paints one icon that fills a fixed square; its colour is worked out at each paint from a stored
 * function, so a repaint is enough to follow the theme.
 */
#include "features/security/presentation/account_glyph.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>

namespace korvane {

AccountGlyph::AccountGlyph(AppIconGlyph glyph, int size, ColorRole color, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_color(std::move(color))
{
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccountGlyph::setGlyph(AppIconGlyph glyph, ColorRole color)
{
    m_glyph = glyph;
    m_color = std::move(color);
    update();
}

void AccountGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AppIcon::paint(painter, m_glyph, QRectF(rect()), m_color(AppTheme::of(this).colors()));
}

} // namespace korvane

#include "moc_account_glyph.cpp"
