#pragma once

#include "design_system/support/app_icon.h"

#include <QString>

class QWidget;

namespace korvane {

class AppCard;

// A tonal card holding a small plain text beside an icon in the primary colour: the
// notes a page keeps above or between its content.
AppCard* noteCard(AppIconGlyph glyph, const QString& text, QWidget* parent);

} // namespace korvane
