#pragma once

#include <QMargins>
#include <QWidget>

namespace korvane {

// A padded block inside a security section, optionally followed by a thin divider.
class SecurityTableRow : public QWidget {
    Q_OBJECT
public:
    static constexpr QMargins defaultInsets { 20, 14, 20, 14 };

    explicit SecurityTableRow(
        QWidget* child, bool divider = false, QMargins insets = defaultInsets, QWidget* parent = nullptr);
};

} // namespace korvane
