#pragma once

#include "design_system/support/app_icon.h"

class QLabel;
class QWidget;

namespace korvane {

// The look the sync banners share: an icon and a medium 13 px line in the theme's
// on-error colour, on the error container's background.
void styleErrorBannerContent(QWidget& banner, QLabel& icon, QLabel& text, AppIconGlyph glyph, int iconSize);
void paintErrorBannerBackground(QWidget& banner);

} // namespace korvane
