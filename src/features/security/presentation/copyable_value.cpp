/*
 * Shows a value in a box with a button that copies it. The constructor keeps two forms apart: the
 * shown text goes into the label with break points added, the copied text stays in a member for
 * the button. A click hands that member to SecretClipboard with the timers given at construction,
 * then shows the notice. The key style is optional and is applied after construction, since it
 * restyles the label made there.
 */
#include "features/security/presentation/copyable_value.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/outlined_box.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "features/security/presentation/secret_clipboard.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

// A link is one long word: without break opportunities its label would be as wide as
// the whole link and push the page's column past the window. Zero-width spaces after
// its separators let it wrap; what is copied stays the value itself.
QString CopyableValue::wrappable(const QString& shown)
{
    static const QString separators = QStringLiteral("/?&=:%.-_");
    QString result;
    // A guess with room for one separator in four characters: 80 characters reserve 100. More
    // separators only make the string grow.
    result.reserve(shown.size() + shown.size() / 4);
    for (const QChar c : shown) {
        // The break point follows its separator: a/b becomes four code units, a, /, U+200B and b.
        result.append(c);
        if (separators.contains(c))
            result.append(QChar(0x200B));
    }
    return result;
}

CopyableValue::CopyableValue(const QString& label, const QString& shown, const QString& copied, const QString& notice,
    TimerSource* clipboardTimers, QWidget* parent)
    : QWidget(parent)
    , m_copied(copied)
    , m_notice(notice)
    , m_clipboardTimers(clipboardTimers)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(TextLabel::paragraph(label, TextLevel::bodySmall, TextTone::muted, this));

    auto* box = new OutlinedBox(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 8, 6, 8);
    row->setSpacing(8);
    m_value = TextLabel::paragraph(wrappable(shown), box);
    m_value->setObjectName(QStringLiteral("copyableValueText"));
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_value->setWordWrap(true);
    // Bound before the height is capped, as the cap is measured from the font the label has at
    // that moment.
    TextStyleBinding::bind(m_value, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    // Two lines at most.
    m_value->setMaximumHeight(2 * m_value->fontMetrics().lineSpacing() + 2);
    row->addWidget(m_value, 1);
    AppIconButton* copyButton = AppButton::iconButton(AppIconGlyph::Copy, QStringLiteral("Copier"), box);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    connect(copyButton, &QAbstractButton::clicked, this, &CopyableValue::copy);
    row->addWidget(copyButton, 0, Qt::AlignVCenter);
    column->addWidget(box);
}

void CopyableValue::setKeyStyle()
{
    TextStyleBinding::bind(m_value, [](const AppTheme& theme) {
        TextStyle style = theme.text().titleMedium.withWeight(600).withLetterSpacing(1.5);
        style.font.setFamilies({ QFontDatabase::systemFont(QFontDatabase::FixedFont).family() });
        return style;
    });
    // The earlier cap was measured with the body font, so it is taken again for this one: a line
    // spacing of 24 gives 2 * 24 + 2 = 50 pixels.
    m_value->setMaximumHeight(2 * m_value->fontMetrics().lineSpacing() + 2);
}

void CopyableValue::copy()
{
    SecretClipboard::copy(m_copied, m_clipboardTimers);
    AppSnackbar::success(this, m_notice);
}

} // namespace korvane

#include "moc_copyable_value.cpp"
