#pragma once

#include "design_system/theme/text_style.h"

#include <QObject>
#include <functional>

namespace korvane {

class AppTheme;

// Keeps a widget in a text style of the theme in force, across theme switches:
//   TextStyleBinding::bind(title, &DriveTypography::sectionHeader);
// (TextStyle::applyTo alone sets the colours of the moment.)
class TextStyleBinding : public QObject {
    Q_OBJECT
public:
    using StyleOf = std::function<TextStyle(const AppTheme&)>;

    static void bind(QWidget* widget, StyleOf style);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextStyleBinding(QWidget* widget, StyleOf style);
    void apply();

    QWidget* m_widget;
    StyleOf m_style;
    bool m_applying = false;
};

} // namespace korvane
