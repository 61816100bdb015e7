#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace korvane {

// A role of the type scale: font, colour and line height (a multiple of the size; 0
// keeps the font's own).
struct TextStyle {
    QFont font;
    QColor color;
    qreal lineHeight = 0;

    TextStyle withColor(const QColor& c) const;
    TextStyle withWeight(int weight) const;
    TextStyle withPixelSize(int pixelSize) const;
    TextStyle withLetterSpacing(qreal spacing) const;
    TextStyle withLineHeight(qreal height) const;

    // Sets the font and the text colour of a widget (label, button, field).
    void applyTo(QWidget* widget) const;

    bool operator==(const TextStyle&) const = default;
};

} // namespace korvane
