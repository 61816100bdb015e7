/*
 * Draws a pinned item's icon and texts by hand and leaves the badge and the remove button to a
 * child widget laid out at the right edge. Mouse, key and menu events become signals, so the owner
 * decides what opening, removing or showing a menu means. Hover, keyboard focus and the second
 * click of a double click are kept as flags between events. The painted texts take their width
 * from the child's position, so they never run under the button.
 */
#include "features/pinning/presentation/pinned_list_row.h"

#include "design_system/controls/app_button.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/pinning/presentation/availability_badge.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <utility>

namespace korvane {

namespace {
constexpr int kRowSidePadding = 16;
constexpr int kRowIconSize = 24;
constexpr int kRowIconGap = 16;
} // namespace

PinnedListRow::PinnedListRow(const PinnedItemDetail& item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_trailing(new QWidget(this))
{
    setObjectName(QStringLiteral("pinnedRow"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setAccessibleName(item.displayName());
    setToolTip(item.displayName());
    // Every row takes the focus, by the keys or a click, so that its menu key and the
    // keys after a click act on it; only a file's row opens.
    setFocusPolicy(Qt::StrongFocus);
    if (!item.isFolder)
        setCursor(Qt::PointingHandCursor);

    auto* trailing = new QHBoxLayout(m_trailing);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(12);
    trailing->addWidget(new AvailabilityBadge(true, 16, m_trailing), 0, Qt::AlignVCenter);
    auto* remove = new AppButton(kRemoveLabel, AppButtonVariant::Text, m_trailing);
    remove->setObjectName(QStringLiteral("removePinButton"));
    remove->setLeadingIcon(AppIconGlyph::Cloud);
    remove->setSize(AppButtonSize::Small);
    connect(remove, &QAbstractButton::clicked, this, &PinnedListRow::removeRequested);
    trailing->addWidget(remove, 0, Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowSidePadding, 0, kRowSidePadding - 4, 0);
    // The stretch takes up the left side, where paintEvent draws the icon and texts, and pushes
    // the badge and button to the right.
    row->addStretch(1);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

// Shows another item in the same widget, which keeps its focus and hover. An equal item causes no
// repaint.
void PinnedListRow::setItem(const PinnedItemDetail& item)
{
    if (item == m_item)
        return;
    m_item = item;
    setAccessibleName(item.displayName());
    setToolTip(item.displayName());
    // Set both ways, unlike in the constructor, because a row that showed a file may now show a
    // folder.
    setCursor(item.isFolder ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize PinnedListRow::sizeHint() const
{
    return { 480, kHeight };
}

// Leaves 80 pixels after the icon for the texts and their gap: 32 + 24 + 16 + 80 makes 152, plus
// the width of the badge and button.
QSize PinnedListRow::minimumSizeHint() const
{
    return { kRowSidePadding * 2 + kRowIconSize + kRowIconGap + 80 + m_trailing->sizeHint().width(), kHeight };
}

QRect PinnedListRow::textArea() const
{
    // The texts start at 16 + 24 + 16 = 56. With the badge and button at x = 400, they get 400 -
    // 16 - 56 = 328 pixels; in a very narrow row the width stops at 0 instead of turning negative.
    const int left = kRowSidePadding + kRowIconSize + kRowIconGap;
    return QRect(left, 0, qMax(0, m_trailing->x() - 16 - left), height());
}

void PinnedListRow::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A folder's row gets no hover tint, as a click does not open it.
    if (m_hovered && !m_item.isFolder)
        painter.fillRect(rect(), withAlpha(colors.onSurface, 0.04));

    const QRectF icon(kRowSidePadding, (height() - kRowIconSize) / 2.0, kRowIconSize, kRowIconSize);
    AppIcon::paint(painter, m_item.isFolder ? AppIconGlyph::Folder : AppIconGlyph::File, icon, colors.onSurfaceVariant);

    // Names come from the service: drawn as plain text, never interpreted.
    const QRect texts = textArea();
    const TextStyle title = theme.text().bodyLarge;
    const TextStyle subtitle = theme.text().bodySmall;
    const QFontMetrics titleMetrics(title.font);
    const QFontMetrics subtitleMetrics(subtitle.font);
    // The two lines are centred as one block, 2 pixels apart: with line heights of 24 and 16 the
    // block is 42 high, so in a 64 pixel row the title starts at 11 and the subtitle at 37.
    const int block = titleMetrics.height() + 2 + subtitleMetrics.height();
    const int top = (height() - block) / 2;
    painter.setFont(title.font);
    painter.setPen(colors.onSurface);
    painter.drawText(QRect(texts.left(), top, texts.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(m_item.displayName(), Qt::ElideRight, texts.width()));
    painter.setFont(subtitle.font);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRect(texts.left(), top + titleMetrics.height() + 2, texts.width(), subtitleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        subtitleMetrics.elidedText(m_item.isFolder ? kFolderSubtitle : kFileSubtitle, Qt::ElideRight, texts.width()));
    if (showsFocusRing()) {
        painter.setPen(QPen(colors.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset so that the 1.5 pixel pen, which is centred on the outline, is not cut off at the
        // widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    }
}

void PinnedListRow::focusInEvent(QFocusEvent* event)
{
    // The window or a menu giving the focus back leaves the ring as it was.
    const Qt::FocusReason reason = event->reason();
    // Any reason other than the mouse counts as the keyboard here, focus set by code included.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_keyboardFocus = reason != Qt::MouseFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void PinnedListRow::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Switching windows or opening a menu keeps the flag, so that focusInEvent finds it unchanged
    // when the focus comes back; any other loss clears it.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
}

void PinnedListRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void PinnedListRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void PinnedListRow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A double click opens once: its first release already did.
    if (std::exchange(m_secondClick, false))
        return;
    // Letting go outside the row cancels the click.
    if (!m_item.isFolder && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT openRequested();
}

// Qt sends press, release, double click, release: the first release opens the file, and the flag
// set here makes the second one do nothing. Another button leaves the flag false, as its releases
// open nothing anyway.
void PinnedListRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_secondClick = event->button() == Qt::LeftButton;
    event->accept();
}

void PinnedListRow::keyPressEvent(QKeyEvent* event)
{
    // Return and the keypad's Enter are separate keys in Qt. On a folder both go to the base
    // class, which leaves them to the parent widget.
    if (!m_item.isFolder && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT openRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PinnedListRow::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the menu opens under the row's name rather than at the pointer.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : mapToGlobal(QPoint(textArea().left(), height() / 2));
    // For a row 64 pixels high, a menu asked for by key opens at (56, 32) in the row, given to the
    // owner in screen coordinates.
    Q_EMIT menuRequested(at);
    event->accept();
}

} // namespace korvane

#include "moc_pinned_list_row.cpp"
