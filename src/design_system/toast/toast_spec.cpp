/*
 * Maps a toast's severity to its accent colour and its icon. In both switches Error leaves through
 * the final return, which also serves any value outside the enumeration; without a default label,
 * compilers can warn when a new severity is not handled.
 */
#include "design_system/toast/toast_spec.h"

namespace korvane {

QColor ToastSpec::accent(ToastSeverity severity)
{
    switch (severity) {
    case ToastSeverity::Info:
        return QColor::fromRgba(0xFF0288D1);
    case ToastSeverity::Success:
        return QColor::fromRgba(0xFF2E7D32);
    case ToastSeverity::Warning:
        return QColor::fromRgba(0xFFEF6C00);
    case ToastSeverity::Error:
        break;
    }
    return QColor::fromRgba(0xFFC62828);
}

AppIconGlyph ToastSpec::glyph(ToastSeverity severity)
{
    switch (severity) {
    case ToastSeverity::Info:
        return AppIconGlyph::InfoOutline;
    case ToastSeverity::Success:
        return AppIconGlyph::CheckCircleOutline;
    case ToastSeverity::Warning:
        return AppIconGlyph::WarningAmber;
    case ToastSeverity::Error:
        break;
    }
    return AppIconGlyph::ErrorOutline;
}

} // namespace korvane
