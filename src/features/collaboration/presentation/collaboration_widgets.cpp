/*
 * Supplies the widgets and helpers that the collaboration screens share. The painted ones keep
 * little more than a glyph and a hover flag and look up the theme's colours at each paint, while
 * the title and subtitle labels hand TextStyleBinding a function of the theme. Elided labels keep
 * their full text in a property, and an event filter on the label cuts it again from there. The
 * top bar, the empty view and the scrolling list are assembled from such parts and plain Qt
 * layouts.
 */
#include "features/collaboration/presentation/collaboration_widgets.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/row_list_host.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kCollaborationButtonSide = 36;
constexpr int kCollaborationIconSize = 20;
constexpr int kCollaborationDotSide = 10;
} // namespace

// The button shows no text, so the tooltip also serves as its accessible name. StrongFocus lets it
// take the focus by Tab as well as by click.
CollaborationIconButton::CollaborationIconButton(CollaborationGlyph glyph, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void CollaborationIconButton::setGlyph(CollaborationGlyph glyph)
{
    m_glyph = glyph;
    update();
}

// Draws a disc in onSurface while the button is hovered, pressed or focused, and nothing
// otherwise. Pressed wins with an opacity of 0.14 over 0.08 for the other two. The painter is
// saved and restored, so the caller's pen and brush stay as they were.
void paintRoundButtonHighlight(QPainter& painter, const QAbstractButton& button, bool hovered, qreal inset)
{
    if (!hovered && !button.isDown() && !button.hasFocus())
        return;
    QColor highlight = AppTheme::of(&button).colors().onSurface;
    highlight.setAlphaF(button.isDown() ? 0.14 : 0.08);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawEllipse(QRectF(button.rect()).adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

namespace {

// Names the label property that holds the uncut text; the label's own text may already be cut.
constexpr char kCollaborationFullText[] = "korvaneFullText";

// Cuts its label's text again when the label's width or font changes.
class CollaborationElider : public QObject {
public:
    explicit CollaborationElider(QLabel* label)
        : QObject(label)
    {
        setObjectName(QStringLiteral("collaborationElider"));
        label->installEventFilter(this);
    }

    // Cuts from the stored full text, not from the label's text, so that a label made wider gets
    // its letters back. With no room at all the full text is set, and a later resize cuts it.
    static void apply(QLabel* label)
    {
        const QString full = label->property(kCollaborationFullText).toString();
        const int room = label->contentsRect().width();
        label->setText(room > 0 ? label->fontMetrics().elidedText(full, Qt::ElideRight, room) : full);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            apply(static_cast<QLabel*>(watched));
        return false;
    }
};

} // namespace

// Can be called again on the same label: the stored text is replaced, the filter is installed
// once, and the cut is made at once for the present width.
void setElidedText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    // Names from the service or from other users, shown as they read (file_name_bytes.h).
    label->setProperty(kCollaborationFullText, displayName(text));
    label->setToolTip(displayNameWrapping(text));
    // The class has no Q_OBJECT macro, so findChild cannot tell it from other child objects by
    // type; the object name does that.
    if (!label->findChild<CollaborationElider*>(QStringLiteral("collaborationElider"), Qt::FindDirectChildrenOnly))
        new CollaborationElider(label);
    CollaborationElider::apply(label);
}

// Empties a layout, nested layouts and their widgets included: a widget left behind by
// a nested row would stay painted under the new content.
void clearCollaborationLayout(QLayout* layout)
{
    // takeAt() hands over each item until it returns null on the empty layout, so the item is
    // deleted here. Its widget is not part of the item: it is hidden at once and deleted later
    // from the event loop, so a widget whose own signal led to this call is not destroyed under
    // it.
    while (QLayoutItem* old = layout->takeAt(0)) {
        if (QWidget* widget = old->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* nested = old->layout()) {
            // The nested layout is itself the item deleted below, so it must be emptied first.
            clearCollaborationLayout(nested);
        }
        delete old;
    }
}

QToolButton* collaborationGlyphButton(CollaborationGlyph glyph, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(QIcon(collaborationIcon(glyph, AppTheme::of(parent).colors().onSurfaceVariant, 18)));
    button->setIconSize(QSize(18, 18));
    return button;
}

QProgressBar* thinProgress(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A minimum and maximum of 0 make Qt show a busy bar rather than a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    return bar;
}

QSize CollaborationIconButton::sizeHint() const
{
    return { kCollaborationButtonSide, kCollaborationButtonSide };
}

// The highlight goes first, so that the icon lies on top of it. The icon is centred from the real
// size, as sizeHint() does not bind the layout.
void CollaborationIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = AppTheme::of(this).colors();
    paintRoundButtonHighlight(painter, *this, m_hovered, 1);
    const QColor tint = isChecked() ? colors.primary : colors.onSurfaceVariant;
    const QPixmap icon = collaborationIcon(m_glyph, tint, kCollaborationIconSize, devicePixelRatioF());
    painter.drawPixmap(
        QPointF((width() - kCollaborationIconSize) / 2.0, (height() - kCollaborationIconSize) / 2.0), icon);
}

void CollaborationIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CollaborationIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

CollaborationAvatar::CollaborationAvatar(CollaborationGlyph glyph, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
{
    setFixedSize(diameter, diameter);
}

void CollaborationAvatar::setGlyph(CollaborationGlyph glyph)
{
    m_glyph = glyph;
    update();
}

void CollaborationAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = AppTheme::of(this).colors();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primaryContainer);
    painter.drawEllipse(QRectF(rect()));
    // Eleven twentieths of the diameter, rounded down: 40 gives 22, 32 gives 17 and 72 gives 39.
    // An odd remainder such as 32 - 17 = 15 is why the offset divides by 2.0, giving 7.5.
    const int side = width() * 11 / 20;
    painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0),
        collaborationIcon(m_glyph, colors.onPrimaryContainer, side, devicePixelRatioF()));
}

UnreadDot::UnreadDot(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(24, 24);
}

QSize UnreadDot::sizeHint() const
{
    return { 24, 24 };
}

// The 10-pixel dot lies 7 pixels inside a 24-pixel button, so the area that takes clicks is larger
// than the dot. The focus ring runs 2 pixels inside the edge, around the dot.
void UnreadDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::of(this).colors().primary);
    const QRectF dot((width() - kCollaborationDotSide) / 2.0, (height() - kCollaborationDotSide) / 2.0,
        kCollaborationDotSide, kCollaborationDotSide);
    painter.drawEllipse(dot);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppTheme::of(this).colors().primary, 1.5));
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
}

CollaborationEmptyView::CollaborationEmptyView(CollaborationGlyph glyph, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    auto* icon = new CollaborationAvatar(glyph, 72, this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    TextStyleBinding::bind(m_title, [](const AppTheme& theme) { return theme.text().titleMedium; });
    column->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("emptySubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    TextStyleBinding::bind(m_subtitle,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); });
    column->addWidget(m_subtitle);
    column->addStretch(1);
}

void CollaborationEmptyView::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // A hidden label takes no room in the layout, so a title alone stays centred with its icon.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

CollaborationTopBar::CollaborationTopBar(const QString& title, bool withBack, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(64);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(24, 0, 16, 0);
    m_row->setSpacing(4);
    AppIconButton* back = nullptr;
    if (withBack) {
        back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour"), this);
        back->setObjectName(QStringLiteral("pageBack"));
        connect(back, &QAbstractButton::clicked, this, &CollaborationTopBar::backRequested);
        m_row->addWidget(back);
        m_row->addSpacing(4);
    }
    // The bar is made in the page (or the screen of a page) it heads.
    PageTopBar::declare(parent, this, back);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("pageTitle"));
    label->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(label, [](const AppTheme& theme) { return theme.text().titleLarge.withWeight(600); });
    m_row->addWidget(label);
    // Pushes whatever addAction() appends to the right edge, in the order of the calls.
    m_row->addStretch(1);
    // The page takes the focus itself while it lists nothing: a screen reader says its title.
    if (parent && parent->accessibleName().isEmpty())
        parent->setAccessibleName(title);
}

void CollaborationTopBar::addAction(QWidget* action)
{
    m_row->addWidget(action);
}

// Returns the scroll area with the inner column and row host, so that a caller can fill the rows
// and add to the column below them. The column grows to maxWidth and is centred beyond that: with
// 760 in a 1000-pixel viewport, 984 pixels remain inside the margins, and 112 are left free on
// each side.
CenteredRowList centeredRowList(const QString& objectName, int maxWidth, QWidget* parent)
{
    CenteredRowList list;
    list.scroll = new QScrollArea(parent);
    list.scroll->setObjectName(objectName);
    list.scroll->setWidgetResizable(true);
    list.scroll->setFrameShape(QFrame::NoFrame);
    list.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(list.scroll);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(8, 0, 8, 16);
    auto* column = new QWidget(content);
    column->setMaximumWidth(maxWidth);
    list.column = new QVBoxLayout(column);
    list.column->setContentsMargins(0, 0, 0, 0);
    list.rows = new RowListHost(column);
    list.rows->setSeparated(true);
    list.column->addWidget(list.rows);
    centring->addWidget(column, 1);
    list.scroll->setWidget(content);
    return list;
}

} // namespace korvane

#include "moc_collaboration_widgets.cpp"
