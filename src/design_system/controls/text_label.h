#pragma once

#include "design_system/theme/text_style_binding.h"

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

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

    // The height of the wrapped text at a width, kept for the last few widths asked:
    // layouts ask again at every pass, at a handful of widths in turn (a page being
    // built asks each of its paragraphs some thirty times before its first frame, at
    // five or six widths), and each answer lays the whole text out anew.
    int heightForWidth(int width) const override;

private:
    // What the wrapped height depends on besides the width.
    struct WrapInputs {
        QString text;
        QFont font;
        QMargins margins;
        int frame = 0;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        bool operator==(const WrapInputs&) const = default;
    };
    struct WrappedHeight {
        int width = -1;
        int height = 0;
    };
    static constexpr int kWrappedHeightsKept = 8;
    mutable WrapInputs m_wrapInputs;
    mutable std::array<WrappedHeight, kWrappedHeightsKept> m_wrappedHeights {};
    mutable int m_nextWrappedHeight = 0;
};

} // namespace korvane
