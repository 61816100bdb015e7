/*
 * Builds the frame put around a single piece of content: a brand row, a rounded card and a small
 * footer line. ShareCenteredCard puts the other three together inside a scroll area, and the
 * caller's widget travels through it into a ShareHeroCard, which takes it as its own child. All
 * the work happens in the constructors; no pointer is kept, and Qt's parent tree owns what they
 * create.
 */
#include "features/sharing/presentation/share_chrome.h"

#include "design_system/color/color_scheme.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/auth/presentation/brand_mark.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

ShareBrandHeader::ShareBrandHeader(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("share-brand-header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Equal stretches at both ends keep the logo and the name centred as a pair.
    row->addStretch(1);
    row->addWidget(new BrandMark(32, false, this));
    auto* name = new TextLabel(brand::productName, TextLevel::titleLarge, TextTone::standard, this);
    makeBold(name);
    name->setAccessibleName(brand::productName);
    row->addWidget(name);
    row->addStretch(1);
}

ShareFooter::ShareFooter(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new TextLabel(QStringLiteral("Partage via Korvane"), TextLevel::bodySmall, TextTone::muted, this);
    text->setAlignment(Qt::AlignCenter);
    // Works on a copy of the label's palette, so only the text colour departs from the muted tone.
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, AppTheme::of(parent).colors().outline);
    text->setPalette(palette);
    column->addWidget(text);
}

ShareHeroCard::ShareHeroCard(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    const ColorScheme colors = AppTheme::of(parent).colors();
    auto* surface = new ShareSurface(
        ShareSurface::Look { colors.surface, withAlpha(colors.outlineVariant, 0.5), 20, true }, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    auto* inner = new QVBoxLayout(surface);
    inner->setContentsMargins(28, 28, 28, 28);
    // The card becomes the child's owner: it is deleted with the card, whatever parent it had
    // before.
    child->setParent(surface);
    inner->addWidget(child);
}

ShareCenteredCard::ShareCenteredCard(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page must follow the viewport's size, otherwise the stretches below would have no spare
    // room to centre the column in.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 40, 24, 40);
    auto* column = new QWidget(page);
    column->setMaximumWidth(460);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new ShareBrandHeader(column));
    stack->addSpacing(24);
    stack->addWidget(new ShareHeroCard(child, column));
    stack->addSpacing(20);
    stack->addWidget(new ShareFooter(column));
    // In a tall window the two stretches share the spare height; in a short one they shrink to
    // nothing and the scroll area takes over.
    auto* vertical = new QVBoxLayout;
    vertical->addStretch(1);
    vertical->addWidget(column);
    vertical->addStretch(1);
    centring->addStretch(1);
    // The weight of 100 against 1 and 1 gives the column nearly all the width until its maximum
    // stops it. In a viewport 1000 px wide, 952 remain inside the margins: the column takes 460
    // and each side 246.
    centring->addLayout(vertical, 100);
    centring->addStretch(1);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace korvane

#include "moc_share_chrome.cpp"
