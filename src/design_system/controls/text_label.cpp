/*
 * Builds labels that start as plain text and get their look from a theme level and tone, a style
 * function or a fixed style. The constructors delegate to the one taking text and parent, which
 * sets the format before the text; the styled ones then bind or apply their style. Wrapped labels
 * also go through heightForWidth, which remembers recent answers until something the height
 * depends on changes.
 */
#include "design_system/controls/text_label.h"

#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"

#include <utility>

namespace korvane {

TextLabel::TextLabel(QWidget* parent)
    : TextLabel(QString(), parent)
{
}

TextLabel::TextLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    // Set before the text: QLabel decides how to read a text when it is given one.
    setTextFormat(Qt::PlainText);
    setText(text);
}

// The level and tone are captured by value, since the binding can call the function after this
// constructor has returned.
TextLabel::TextLabel(const QString& text, TextLevel level, TextTone tone, QWidget* parent)
    : TextLabel(
        text, [level, tone](const AppTheme& theme) { return style(theme, level, tone); }, parent)
{
}

TextLabel::TextLabel(const QString& text, StyleOf style, QWidget* parent)
    : TextLabel(text, parent)
{
    TextStyleBinding::bind(this, std::move(style));
}

TextLabel::TextLabel(const QString& text, const TextStyle& fixedStyle, QWidget* parent)
    : TextLabel(text, parent)
{
    fixedStyle.applyTo(this);
}

TextLabel* TextLabel::paragraph(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

TextLabel* TextLabel::paragraph(const QString& text, TextLevel level, TextTone tone, QWidget* parent)
{
    auto* label = new TextLabel(text, level, tone, parent);
    label->setWordWrap(true);
    return label;
}

// Looks the width up among the kept heights and asks QLabel only on a miss. The cache members are
// mutable because this is a const query.
int TextLabel::heightForWidth(int width) const
{
    // Only a wrapped plain text is laid out per width; anything else is left to QLabel.
    if (!wordWrap() || textFormat() != Qt::PlainText || text().isEmpty())
        return QLabel::heightForWidth(width);
    // Anything new that changes the wrapped height has to join WrapInputs, or an old height would
    // be returned for it. The text is not empty here, so the first call differs from the default
    // inputs and starts with a cleared cache.
    WrapInputs inputs { text(), font(), contentsMargins(), frameWidth(), margin(), indent(), alignment() };
    if (!(inputs == m_wrapInputs)) {
        m_wrapInputs = std::move(inputs);
        m_wrappedHeights.fill(WrappedHeight {});
        m_nextWrappedHeight = 0;
    }
    for (const WrappedHeight& kept : m_wrappedHeights) {
        if (kept.width == width)
            return kept.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_wrappedHeights[m_nextWrappedHeight] = WrappedHeight { width, height };
    // The slots are used as a ring: after slot 7 comes (7 + 1) % 8 = 0, so a ninth width replaces
    // the oldest one.
    m_nextWrappedHeight = (m_nextWrappedHeight + 1) % kWrappedHeightsKept;
    return height;
}

namespace {

// Returns a reference into the given scale, so the scale has to outlive its use. Without a default
// case a compiler can warn when a new level is not handled; labelSmall leaves the switch so that
// every path ends in a return.
const TextStyle& textLabelLevel(const TypeScale& scale, TextLevel level)
{
    switch (level) {
    case TextLevel::displayLarge:
        return scale.displayLarge;
    case TextLevel::displayMedium:
        return scale.displayMedium;
    case TextLevel::displaySmall:
        return scale.displaySmall;
    case TextLevel::headlineLarge:
        return scale.headlineLarge;
    case TextLevel::headlineMedium:
        return scale.headlineMedium;
    case TextLevel::headlineSmall:
        return scale.headlineSmall;
    case TextLevel::titleLarge:
        return scale.titleLarge;
    case TextLevel::titleMedium:
        return scale.titleMedium;
    case TextLevel::titleSmall:
        return scale.titleSmall;
    case TextLevel::bodyLarge:
        return scale.bodyLarge;
    case TextLevel::bodyMedium:
        return scale.bodyMedium;
    case TextLevel::bodySmall:
        return scale.bodySmall;
    case TextLevel::labelLarge:
        return scale.labelLarge;
    case TextLevel::labelMedium:
        return scale.labelMedium;
    case TextLevel::labelSmall:
        break;
    }
    return scale.labelSmall;
}

} // namespace

// The standard tone keeps the level's own colour, while the others return a copy of the level with
// just the colour replaced.
TextStyle TextLabel::style(const AppTheme& theme, TextLevel level, TextTone tone)
{
    const TextStyle& base = textLabelLevel(theme.text(), level);
    const ColorScheme& colors = theme.colors();
    switch (tone) {
    case TextTone::standard:
        return base;
    case TextTone::variant:
        return base.withColor(colors.onSurfaceVariant);
    case TextTone::muted:
        return base.withColor(DriveTextLevels::muted(colors));
    case TextTone::error:
        return base.withColor(colors.error);
    case TextTone::primary:
        break;
    }
    return base.withColor(colors.primary);
}

} // namespace korvane

#include "moc_text_label.cpp"
