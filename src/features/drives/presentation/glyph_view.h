#pragma once

#include "design_system/support/app_icon.h"

#include <QWidget>
#include <functional>

namespace korvane {

struct ColorScheme;

// One glyph, painted in a colour of the theme in force at paint time, so it follows
// theme switches without being told.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ColorScheme&)>;

    GlyphView(AppIconGlyph glyph, int size, ColorOf color, QWidget* parent = nullptr);

    AppIconGlyph glyph() const { return m_glyph; }
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconGlyph m_glyph;
    int m_size;
    ColorOf m_color;
};

} // namespace korvane
