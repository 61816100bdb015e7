#include "design_system/controls/icon_label.h"

namespace korvane {

IconLabel::IconLabel(AppIconGlyph glyph, int size, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    // The parent's ratio: the label has no screen of its own yet.
    setPixmap(AppIcon::pixmap(glyph, size, color, parent ? parent->devicePixelRatioF() : 1.0));
    setFixedSize(size, size);
}

} // namespace korvane

#include "moc_icon_label.cpp"
