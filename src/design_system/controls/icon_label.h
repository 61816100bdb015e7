#pragma once

#include "design_system/support/app_icon.h"

#include <QLabel>

namespace korvane {

// An icon of the set at a fixed size and colour, where a layout wants a label.
class IconLabel : public QLabel {
    Q_OBJECT
public:
    IconLabel(AppIconGlyph glyph, int size, const QColor& color, QWidget* parent = nullptr);
};

} // namespace korvane
