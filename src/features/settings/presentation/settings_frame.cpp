#include "features/settings/presentation/settings_frame.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/text_label.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/support/app_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

SettingsFrame::SettingsFrame(const QString& title, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settingsAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 24, 10);
    row->setSpacing(8);
    if (onBack) {
        AppIconButton* back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour"), bar);
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QAbstractButton::clicked, this, [onBack] { onBack(); });
        row->addWidget(back);
        PageTopBar::declare(this, bar, back);
    } else {
        row->addSpacing(12);
        PageTopBar::declare(this, bar);
    }
    m_title = new TextLabel(title, TextLevel::titleLarge, TextTone::standard, bar);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    row->addWidget(m_title, 1);
    layout->addWidget(bar);

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 8, 24, 32);
    auto* column = new QWidget(content);
    column->setMaximumWidth(maxColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // The column takes the width up to its maximum and the margins share the rest.
    centring->addStretch(1);
    centring->addWidget(column, 1000, Qt::AlignTop);
    centring->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    m_scroll = scroll;
    nameAfter(title);
}

void SettingsFrame::setTitle(const QString& title)
{
    m_title->setText(title);
    nameAfter(title);
}

// The page, and its scrolled column that the keys reach to scroll it, are said by their title.
void SettingsFrame::nameAfter(const QString& title)
{
    setAccessibleName(title);
    m_scroll->setAccessibleName(title);
}

AppCard* settingsCard(const QString& header, const QList<QWidget*>& rows, QWidget* parent)
{
    auto* card = new AppCard(AppCardVariant::Outlined, parent);
    card->setPadding(QMargins(0, 8, 0, 8));
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    if (!header.isEmpty()) {
        auto* title = new TextLabel(header, TextLevel::titleSmall, TextTone::primary, body);
        title->setObjectName(QStringLiteral("cardHeader"));
        title->setContentsMargins(16, 8, 16, 4);
        list->addWidget(title);
    }
    for (QWidget* row : rows) {
        if (auto* tile = qobject_cast<AppListTile*>(row))
            letSettingsTileWrap(tile);
        list->addWidget(row);
    }
    card->setChild(body);
    return card;
}

// A title or subtitle that would not fit goes onto more lines instead of widening the
// card past the page: the settings then fit any width the window leaves them, and the
// switch, choice or button at the row's end stays whole.
void letSettingsTileWrap(AppListTile* tile)
{
    bool twoLines = false;
    for (const char* name : { "tileTitle", "tileSubtitle" }) {
        if (auto* label = tile->findChild<QLabel*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) {
            label->setWordWrap(true);
            twoLines = twoLines || (label->objectName() == u"tileSubtitle" && !label->isHidden());
        }
    }
    // The row's usual height, taller only by the lines its texts wrap to.
    tile->setMinimumHeight(twoLines ? 60 : 48);
    tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

AppListTile* settingsLinkTile(const QString& title, const QString& subtitle, AppIconGlyph glyph, QWidget* parent)
{
    auto* tile = new AppListTile(title, AppListTileVariant::WithSubtitle, parent);
    tile->setSubtitle(subtitle);
    tile->setLeadingIcon(glyph);
    tile->setInteractive(true);
    // Clicked, the entry takes the focus, without a ring: the page or the question it
    // opens gives it back there, and the keys go on from it.
    tile->setFocusPolicy(Qt::StrongFocus);
    return tile;
}

} // namespace korvane

#include "moc_settings_frame.cpp"
