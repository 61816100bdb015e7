#pragma once

#include <QIcon>
#include <QString>

namespace korvane {

// The tray icons, drawn from the vector files shipped as resources (":/tray/<stem>.svg")
// at the sizes panels ask for, without depending on an image plug-in.
class TrayIconArt {
public:
    static QIcon icon(const QString& stem);
    static QString resourcePath(const QString& stem);
};

} // namespace korvane
