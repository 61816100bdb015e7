#pragma once

#include "design_system/support/app_icon.h"

#include <QWidget>
#include <functional>

namespace korvane {

struct ColorScheme;

// A design-system icon in a colour role of the theme in force, repainted with the theme.
class AccountGlyph : public QWidget {
    Q_OBJECT
public:
    using ColorRole = std::function<QColor(const ColorScheme&)>;

    AccountGlyph(AppIconGlyph glyph, int size, ColorRole color, QWidget* parent = nullptr);

    void setGlyph(AppIconGlyph glyph, ColorRole color);
    AppIconGlyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconGlyph m_glyph;
    ColorRole m_color;
};

} // namespace korvane
