#pragma once

#include <QColor>

namespace korvane {

// Colours of the security views, until they follow the application's theme.
struct SecurityPalette {
    static QColor surface() { return QColor(0xF6, 0xF7, 0xFB); }
    static QColor primary() { return QColor(0x2F, 0x5B, 0xEA); }
    static QColor onPrimary() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor onSurface() { return QColor(0x1B, 0x1F, 0x2A); }
    static QColor muted() { return QColor(0x5B, 0x62, 0x75); }
    static QColor error() { return QColor(0xC6, 0x28, 0x28); }
    static QColor errorContainer() { return QColor(0xFD, 0xE4, 0xE4); }
    static QColor onErrorContainer() { return QColor(0x5F, 0x12, 0x17); }
};

} // namespace korvane
