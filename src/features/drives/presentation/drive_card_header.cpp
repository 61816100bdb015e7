/*
 * Draws a card's title row as one custom-painted button with a real menu button lying on top. The
 * row paints its own hover tint, icon and shortened name, and the menu button's position, set on
 * resize, also limits the width of the name. A click on the row and the menu's entry run the same
 * callback, while a click on the menu button only opens the menu.
 */
#include "features/drives/presentation/drive_card_header.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/theme/app_theme.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace korvane {

namespace {
constexpr int kHeaderSidePadding = 16;
constexpr int kHeaderIconSize = 22;
constexpr int kHeaderMenuSide = 36;
} // namespace

DriveCardHeader::DriveCardHeader(AppIconGlyph glyph, const QString& name, std::function<void()> open, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_name(name)
    , m_menuButton(new AppIconButton(AppIconGlyph::MoreVertical, 20, this))
    , m_menu(new QMenu(this))
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes with the Tab key, not with a mouse click.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name);
    setToolTip(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    // Each connection holds its own copy of the callback, which must not be empty: it is called
    // without a check.
    connect(this, &QAbstractButton::clicked, this, [open] { open(); });

    m_menuButton->setObjectName(QStringLiteral("driveMenuButton"));
    m_menu->setObjectName(QStringLiteral("driveMenu"));
    const QString actions = QStringLiteral("Actions de l'espace");
    m_menuButton->setToolTip(actions);
    m_menuButton->setAccessibleName(actions);
    m_menuButton->setButtonSize(kHeaderMenuSide);
    m_menuButton->setCursor(Qt::ArrowCursor);
    QAction* openAction = m_menu->addAction(QStringLiteral("Ouvrir l'espace"));
    connect(openAction, &QAction::triggered, this, [open] { open(); });
    // The menu opens with its corner at the button's bottom left; popup() returns at once instead
    // of waiting for a choice.
    connect(m_menuButton, &QAbstractButton::clicked, this,
        [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    // Has to come after addAction, since it takes the menu's first action.
    refreshMenuIcons();
}

QSize DriveCardHeader::sizeHint() const
{
    return { 240, kHeight };
}

QSize DriveCardHeader::minimumSizeHint() const
{
    // 16 * 2 + 22 + 36 = 90 pixels, with no room counted for the name, which may shrink to
    // nothing.
    return { kHeaderSidePadding * 2 + kHeaderIconSize + kHeaderMenuSide, kHeight };
}

void DriveCardHeader::refreshMenuIcons()
{
    // The icon is rendered in a fixed colour, so unlike the painted row it has to be made again
    // when the theme changes.
    const QColor color = AppTheme::of(this).colors().onSurfaceVariant;
    m_menu->actions().constFirst()->setIcon(AppIcon::icon(AppIconGlyph::OpenInNew, 18, color));
}

void DriveCardHeader::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshMenuIcons();
}

void DriveCardHeader::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // In a row 52 high the top is (52 - 36) / 2 = 8, the same distance as from the right edge.
    m_menuButton->move(width() - kHeaderMenuSide - 8, (height() - kHeaderMenuSide) / 2);
}

void DriveCardHeader::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void DriveCardHeader::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void DriveCardHeader::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted first so that the icon and name lie over the tint; a pressed row gets the stronger
    // one even when also hovered.
    if (m_hovered || isDown())
        painter.fillRect(rect(), withAlpha(colors.onSurface, isDown() ? 0.08 : 0.04));

    const QRectF iconRect(kHeaderSidePadding, (height() - kHeaderIconSize) / 2.0, kHeaderIconSize, kHeaderIconSize);
    AppIcon::paint(painter, m_glyph, iconRect, colors.primary);

    const int textLeft = kHeaderSidePadding + kHeaderIconSize + 12;
    // In a row 300 wide the menu button starts at 256 and the text at 50, which leaves 256 - 8 -
    // 50 = 198. At the minimum width the difference is negative, and qMax makes it 0.
    const QRect textRect(textLeft, 0, qMax(0, m_menuButton->x() - 8 - textLeft), height());
    const TextStyle style = theme.text().titleMedium.withWeight(600);
    painter.setFont(style.font);
    // A text style without a colour of its own falls back to the surface text colour.
    painter.setPen(style.color.isValid() ? style.color : colors.onSurface);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(m_name, Qt::ElideRight, textRect.width()));
}

} // namespace korvane

#include "moc_drive_card_header.cpp"
