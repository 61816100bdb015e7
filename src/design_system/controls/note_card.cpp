/*
 * Builds a tonal card with an icon beside a wrapping text and returns it; the card is a child of
 * the given parent, whose theme also colours the icon.
 */
#include "design_system/controls/note_card.h"

#include "design_system/controls/app_card.h"
#include "design_system/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvane {

AppCard* noteCard(AppIconGlyph glyph, const QString& text, QWidget* parent)
{
    const AppTheme& theme = AppTheme::of(parent);
    auto* card = new AppCard(AppCardVariant::Tonal, parent);
    auto* content = new QWidget(card);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(content);
    icon->setPixmap(AppIcon::icon(glyph, 20, theme.colors().primary).pixmap(20, 20));
    // Keeps the icon level with the first line when the text wraps to several.
    icon->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(text, content);
    label->setObjectName(QStringLiteral("noteText"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    row->addWidget(icon);
    // The text takes all the width the icon leaves.
    row->addWidget(label, 1);
    card->setChild(content);
    card->setPadding(12);
    return card;
}

} // namespace korvane
