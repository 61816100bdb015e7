/*
 * Builds the text labels and the divider line, each created under the given parent. One builder
 * makes a wrapping plain-text label; the muted and body builders start from it and bind a text
 * style, a function of the theme. The divider reads its colour while painting and needs no
 * binding.
 */
#include "features/security/presentation/account_labels.h"

#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/theme/text_style_binding.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace korvane::account_labels {

namespace {

class AccountRule : public QFrame {
public:
    explicit AccountRule(QWidget* parent)
        : QFrame(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::of(this).colors().outlineVariant);
    }
};

} // namespace

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Without it the label guesses the format and could render a text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QLabel* muted(const QString& text, QWidget* parent)
{
    QLabel* label = plain(text, parent);
    TextStyleBinding::bind(label,
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(DriveTextLevels::muted(theme.colors())); });
    return label;
}

QLabel* body(const QString& text, QWidget* parent)
{
    QLabel* label = plain(text, parent);
    TextStyleBinding::bind(label, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    return label;
}

// Returned as a QFrame, since the class itself is private to this code.
QFrame* divider(QWidget* parent)
{
    return new AccountRule(parent);
}

} // namespace korvane::account_labels
