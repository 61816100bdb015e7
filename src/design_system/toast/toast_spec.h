#pragma once

#include "design_system/support/app_icon.h"

#include <QColor>
#include <QString>
#include <chrono>

namespace korvane {

enum class ToastSeverity { Info, Success, Warning, Error };

// One short message: its text, its severity and how long it stays (zero or less: until
// it is closed).
struct ToastSpec {
    QString message;
    ToastSeverity severity = ToastSeverity::Info;
    std::chrono::milliseconds duration { 0 };

    bool operator==(const ToastSpec&) const = default;

    static QColor accent(ToastSeverity severity);
    static AppIconGlyph glyph(ToastSeverity severity);
};

} // namespace korvane
