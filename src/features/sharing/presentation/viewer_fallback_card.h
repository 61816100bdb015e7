#pragma once

#include "design_system/support/app_icon.h"

#include <QString>
#include <QWidget>

namespace korvane {

// A centred card (at most 420 px) inviting the visitor to download the file.
class ViewerFallbackCard : public QWidget {
    Q_OBJECT
public:
    ViewerFallbackCard(AppIconGlyph glyph, const QString& message, const QString& title = {}, QWidget* parent = nullptr);
};

} // namespace korvane
