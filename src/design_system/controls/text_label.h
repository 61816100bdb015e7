#pragma once

#include "design_system/theme/text_style_binding.h"

#include <QLabel>

namespace korvane {

class AppTheme;

// A size of the theme's type scale.
enum class TextLevel {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// The colour a text takes from the scheme: the level's own, the quieter variant, the
// muted one of secondary lines, or a signal colour.
enum class TextTone { standard, variant, muted, error, primary };

// A label that shows its text as plain text unless told otherwise, so that names and
// messages from the service or from other users are never read as markup. With a level
// and a tone, or a style derived from the theme, it keeps that style across theme
// switches; with a fixed style it keeps the colours it was given.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    using StyleOf = TextStyleBinding::StyleOf;

    explicit TextLabel(QWidget* parent = nullptr);
    explicit TextLabel(const QString& text, QWidget* parent = nullptr);
    TextLabel(const QString& text, TextLevel level, TextTone tone, QWidget* parent = nullptr);
    TextLabel(const QString& text, StyleOf style, QWidget* parent = nullptr);
    TextLabel(const QString& text, const TextStyle& fixedStyle, QWidget* parent = nullptr);

    // Word-wrapped, for sentences and for lines that may not fit.
    static TextLabel* paragraph(const QString& text, QWidget* parent);
    static TextLabel* paragraph(const QString& text, TextLevel level, TextTone tone, QWidget* parent);

    static TextStyle style(const AppTheme& theme, TextLevel level, TextTone tone = TextTone::standard);
};

} // namespace korvane
