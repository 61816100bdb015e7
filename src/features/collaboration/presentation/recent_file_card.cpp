/*
 * Draws recent items as cards and lays them out in a grid whose height follows its width. The grid
 * derives its column count from the width, places the cards that fit in its row limit and hides
 * the others. Each card holds a thumbnail that asks for its picture once it has a width, and
 * repaints when the request changes or an image is decoded. Cards act on nothing but a folder
 * click themselves: files and menus leave through signals.
 */
#include "features/collaboration/presentation/recent_file_card.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/modified_relative_fr.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/collaboration/presentation/relative_time_label.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/application/thumbnail_request.h"
#include "features/files/application/thumbnail_rules.h"
#include "features/files/presentation/file_thumbnail_painter.h"
#include "features/files/presentation/thumbnail_images.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace korvane {

namespace {

constexpr int kRecentCardRadius = 16;
// The name, the phrase and their margins under the picture.
constexpr int kRecentCardFooter = 62;
// Stands in when no width is known yet: 320 px wide gives a picture 320 * 9 / 16 = 180 px high.
constexpr int kRecentUnboundedWidth = 320;

} // namespace

int recentColumnCount(int width)
{
    if (width >= 560)
        return 3;
    if (width >= 360)
        return 2;
    return 1;
}

RecentCardThumbnail::RecentCardThumbnail(const DriveItem& item, ThumbnailLoader* loader, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_loader(loader)
    , m_images(new ThumbnailImages(this))
{
    setObjectName(QStringLiteral("recentThumbnail"));
    // Clicks on the picture must reach the card, which handles the release and the context menu
    // itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A decoded image arrives after the paint that asked for it, so the widget has to paint again.
    connect(m_images, &ThumbnailImages::decoded, this, qOverload<>(&QWidget::update));
}

RecentCardThumbnail::~RecentCardThumbnail() = default;

int RecentCardThumbnail::heightForWidth(int width) const
{
    // Whole-number division rounds down: a width of 190 gives 1710 / 16 = 106.
    return (width > 0 ? width : kRecentUnboundedWidth) * 9 / 16;
}

QSize RecentCardThumbnail::sizeHint() const
{
    return QSize(kRecentUnboundedWidth, heightForWidth(kRecentUnboundedWidth));
}

void RecentCardThumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The request waits for a resize because it needs the real width. Folders, and cards without a
    // loader, never get one and are painted from the item alone.
    if (!m_loader || m_item.isFolder() || width() <= 0)
        return;
    if (!m_request) {
        m_request = m_loader->request(m_item, width(), PreviewSize::medium);
        connect(m_request.get(), &ThumbnailRequest::changed, this, qOverload<>(&QWidget::update));
    } else {
        // The same request is kept and told the new width, so the connection to its changed signal
        // stays valid.
        m_request->update(m_item, width(), PreviewSize::medium);
    }
}

void RecentCardThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme& colors = AppTheme::of(this).colors();
    FileThumbnailPainter::Input input;
    input.item = &m_item;
    input.rect = QRectF(rect());
    input.radius = 0;
    input.labelAllowed = false;
    if (m_item.isFolder())
        input.iconColor = colors.primary;
    // Null for folders and before the first request; the image lookup below depends on this check,
    // as it reads the request's cache key.
    input.state = m_request ? &m_request->state() : nullptr;
    const QImage* image = nullptr;
    if (input.state && input.state->bytes && !input.state->bytes->isEmpty()) {
        // The picture is asked for in device pixels, rounded up so it is never smaller than the
        // area it covers: 250 px at a scale of 1.25 is 312.5, so 313.
        const QSize pixels(int(std::ceil(width() * devicePixelRatioF())), int(std::ceil(height() * devicePixelRatioF())));
        image = m_images->image(m_request->cacheKey(), *input.state->bytes, pixels, ThumbnailImages::Fit::Cover,
            thumbnail_rules::isSvg(m_item));
    }
    input.image = image;
    FileThumbnailPainter::paint(painter, input, colors);
}

RecentFileCard::RecentFileCard(const DriveItem& item, std::function<void()> onOpenFolder, ThumbnailLoader* thumbnails,
    const Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_onOpenFolder(std::move(onOpenFolder))
{
    setObjectName(QStringLiteral("recentCard"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(displayName(item.name));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(new RecentCardThumbnail(item, thumbnails, this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 4, 8);
    footer->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("recentCardName"));
    // The Ignored policy keeps a long name from widening the card; the label takes the width the
    // layout leaves and the text is elided to it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyleBinding::bind(name, [](const AppTheme& theme) { return theme.text().bodyMedium.withWeight(600); });
    setElidedText(name, item.name);
    auto* when = new RelativeTimeLabel(formatModifiedRelativeFr, clock, this);
    when->setObjectName(QStringLiteral("recentCardWhen"));
    when->setTime(item.updatedAt);
    when->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TextStyleBinding::bind(when,
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
    texts->addWidget(name);
    texts->addWidget(when);
    footer->addLayout(texts, 1);
    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("recentCardMore"));
    more->setAutoRaise(true);
    more->setToolTip(QStringLiteral("Plus d'actions"));
    more->setAccessibleName(QStringLiteral("Plus d'actions"));
    more->setIcon(AppIcon::icon(AppIconGlyph::MoreVertical, 20, AppTheme::of(this).colors().onSurfaceVariant));
    // The point (0, height) is the button's lower left corner, mapped to the screen so the menu
    // opens just below it.
    connect(more, &QToolButton::clicked, this,
        [this, more] { Q_EMIT menuRequested(m_item, more->mapToGlobal(QPoint(0, more->height()))); });
    footer->addWidget(more, 0, Qt::AlignVCenter);
    column->addLayout(footer);
}

// The menu's "Ouvrir" does not come through here; makeRecentCards gives it the same folder action
// separately.
void RecentFileCard::open()
{
    if (!m_item.isFolder())
        Q_EMIT openRequested(m_item);
    else if (m_onOpenFolder)
        m_onOpenFolder();
}

void RecentFileCard::paintEvent(QPaintEvent*)
{
    const ColorScheme& colors = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the 1 px outline falls on whole pixels and is not cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRecentCardRadius, kRecentCardRadius);
    painter.fillPath(shape, m_hovered ? colors.surfaceContainerHigh : colors.surfaceContainerLow);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.drawPath(shape);
}

// The picture's corners follow the card's.
void RecentFileCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRecentCardRadius, kRecentCardRadius);
    // The thumbnail is a child and paints square corners over the card's own path. Clipping in
    // paintEvent would not reach it, while a widget mask cuts children too.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void RecentFileCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card does not open it, so a press can be taken back by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QWidget::mouseReleaseEvent(event);
}

void RecentFileCard::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT menuRequested(m_item, event->globalPos());
}

void RecentFileCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void RecentFileCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

RecentCardGrid::RecentCardGrid(int maxRows, QWidget* parent)
    : QWidget(parent)
    , m_maxRows(maxRows)
{
    setObjectName(QStringLiteral("recentCardGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Cards found in both lists are kept as they are. The others go through deleteLater, which lets a
// card whose own signal led here finish its handler first.
void RecentCardGrid::setCards(const QList<RecentFileCard*>& cards)
{
    for (RecentFileCard* card : std::as_const(m_cards)) {
        if (!cards.contains(card))
            card->deleteLater();
    }
    m_cards = cards;
    place();
    // Needed beside place(), which reports a new size only for a change of width or columns: a
    // different number of cards can change the height at the same width.
    updateGeometry();
}

int RecentCardGrid::shownCount() const
{
    // The product is computed in qsizetype so that a large row limit does not overflow int.
    return int(qMin<qsizetype>(m_cards.size(), qsizetype(m_maxRows) * columns()));
}

int RecentCardGrid::cardHeight(int cardWidth) const
{
    // Repeats the 16:9 rule of RecentCardThumbnail::heightForWidth; the two ratios have to change
    // together or the footer gains or loses room.
    return cardWidth * 9 / 16 + kRecentCardFooter;
}

int RecentCardGrid::heightForWidth(int width) const
{
    const int columnCount = recentColumnCount(width);
    const int shown = int(qMin<qsizetype>(m_cards.size(), qsizetype(m_maxRows) * columnCount));
    if (shown == 0)
        return 0;
    // Rounded up so a short last row counts. Five cards at 600 px with two rows allowed: 3
    // columns, (5 + 2) / 3 = 2 rows, cards of (600 - 24) / 3 = 192 px, each 108 + 62 = 170 px
    // high, so 2 * 170 + 12 = 352 px.
    const int rows = (shown + columnCount - 1) / columnCount;
    const int cardWidth = (width - kGap * (columnCount - 1)) / columnCount;
    return rows * cardHeight(cardWidth) + (rows - 1) * kGap;
}

void RecentCardGrid::setShrinkable(bool shrinkable)
{
    m_shrinkable = shrinkable;
    QSizePolicy policy = sizePolicy();
    // With height-for-width off, the layout goes by sizeHint, which works out the height from the
    // current width, and by a minimum of zero.
    policy.setHeightForWidth(!shrinkable);
    setSizePolicy(policy);
    updateGeometry();
}

QSize RecentCardGrid::minimumSizeHint() const
{
    return m_shrinkable ? QSize(0, 0) : QWidget::minimumSizeHint();
}

QSize RecentCardGrid::sizeHint() const
{
    // Before the first layout there is no width; 600 px assumes the three-column form.
    const int width = this->width() > 0 ? this->width() : 600;
    return QSize(width, heightForWidth(width));
}

void RecentCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void RecentCardGrid::place()
{
    const int columnCount = columns();
    const int shown = shownCount();
    const int cardWidth = (width() - kGap * (columnCount - 1)) / columnCount;
    const int height = cardHeight(cardWidth);
    for (int k = 0; k < m_cards.size(); ++k) {
        RecentFileCard* card = m_cards.at(k);
        // Hidden rather than deleted, because a wider grid may show them again: with two rows
        // allowed, 400 px holds four cards and 560 px holds six.
        if (k >= shown) {
            card->hide();
            continue;
        }
        // Cards fill row by row: with three columns, k = 4 goes to row 1, column 1.
        const int row = k / columnCount;
        const int column = k % columnCount;
        card->setGeometry(column * (cardWidth + kGap), row * (height + kGap), cardWidth, height);
        card->show();
    }
    // The height follows the width through heightForWidth; a minimum height here would
    // hold up the whole window's.
    const bool widthMatters = m_shrinkable ? width() != m_placedWidth : columnCount != m_placedColumns;
    m_placedColumns = columnCount;
    m_placedWidth = width();
    if (widthMatters)
        updateGeometry();
}

} // namespace korvane

#include "moc_recent_file_card.cpp"
