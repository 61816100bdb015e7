/*
 * Lays out a rounded card with a large icon, an optional title and a message, for a file that gets
 * no viewer of its own. Everything is built in the constructor, and the colours are read from the
 * theme at that moment.
 */
#include "features/sharing/presentation/viewer_fallback_card.h"

#include "design_system/color/color_scheme.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

ViewerFallbackCard::ViewerFallbackCard(AppIconGlyph glyph, const QString& message, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("viewer-fallback-card"));
    const ColorScheme colors = AppTheme::of(parent).colors();
    auto* card = new ShareSurface(ShareSurface::Look { colors.surfaceContainerHighest, QColor(), 16, false }, this);
    card->setMaximumWidth(420);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    auto* icon = new QLabel(card);
    // Drawn at the widget's current pixel ratio, so the 64 px icon stays sharp on a dense screen.
    icon->setPixmap(AppIcon::pixmap(glyph, 64, colors.primary, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // An empty title adds no heading at all, which also avoids an extra 12 px gap.
    if (!title.isEmpty()) {
        // A long title takes two lines at most, then an ellipsis.
        auto* heading = new ShareElidedLabel(title, TextLevel::titleMedium, TextTone::standard, 2, card);
        heading->setObjectName(QStringLiteral("viewer-fallback-title"));
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
    }
    auto* text = TextLabel::paragraph(message, TextLevel::bodyMedium, TextTone::muted, card);
    text->setObjectName(QStringLiteral("viewer-fallback-message"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* outer = new QVBoxLayout(this);
    // Equal stretches above and below centre the card vertically.
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

} // namespace korvane

#include "moc_viewer_fallback_card.cpp"
