#pragma once

#include "design_system/support/app_icon.h"

#include <QString>

namespace korvane {

// One of the user's drives as the sidebar lists it; the caller picks the icon.
struct SidebarDrive {
    QString id;
    QString name;
    AppIconGlyph icon = AppIconGlyph::Folder;

    bool operator==(const SidebarDrive&) const = default;
};

} // namespace korvane
