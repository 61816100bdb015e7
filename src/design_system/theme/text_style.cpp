/*
 * Implements text styles as values: the with... methods copy the style, change one property and
 * return the copy, leaving the original intact. applyTo then pushes font and colour to a widget;
 * the line height stays in the struct.
 */
#include "design_system/theme/text_style.h"

#include <QPalette>
#include <QWidget>

namespace korvane {

TextStyle TextStyle::withColor(const QColor& c) const
{
    TextStyle s = *this;
    s.color = c;
    return s;
}

TextStyle TextStyle::withWeight(int weight) const
{
    TextStyle s = *this;
    s.font.setWeight(static_cast<QFont::Weight>(weight));
    return s;
}

TextStyle TextStyle::withPixelSize(int pixelSize) const
{
    TextStyle s = *this;
    s.font.setPixelSize(pixelSize);
    return s;
}

TextStyle TextStyle::withLetterSpacing(qreal spacing) const
{
    TextStyle s = *this;
    // Absolute spacing adds pixels between letters rather than a percentage, and a negative value
    // tightens the text.
    s.font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return s;
}

TextStyle TextStyle::withLineHeight(qreal height) const
{
    TextStyle s = *this;
    s.lineHeight = height;
    return s;
}

void TextStyle::applyTo(QWidget* widget) const
{
    widget->setFont(font);
    // A style without a colour leaves the widget's palette alone.
    if (color.isValid()) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::ButtonText, color);
        widget->setPalette(palette);
    }
}

} // namespace korvane
