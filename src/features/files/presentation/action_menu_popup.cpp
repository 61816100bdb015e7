#include "features/files/presentation/action_menu_popup.h"

#include "design_system/color/color_scheme.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/support/motion.h"
#include "design_system/support/shadow_painter.h"
#include "design_system/theme/app_theme.h"
#include "features/files/domain/permission_rules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kMenuRadius = 12;
constexpr int kMenuIcon = 18;
constexpr int kMenuIconGap = 12;
constexpr int kMenuPadding = 8;

class MenuCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::of(this).colors().surfaceContainer);
        painter.drawRoundedRect(QRectF(rect()), kMenuRadius, kMenuRadius);
    }
};

// One entry: icon and label, cut with an ellipsis when the card is too narrow.
class MenuEntryRow : public QAbstractButton {
public:
    MenuEntryRow(const PermissionMenuItem& entry, int height, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(entry.icon)
        , m_destructive(entry.destructive)
    {
        setText(entry.label);
        setAccessibleName(entry.label);
        setFixedHeight(height);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const int label = fontMetrics().horizontalAdvance(text());
        return { 16 + kMenuIcon + kMenuIconGap + label + 16, height() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(theme.colors().onSurface, 0.08));
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 8, 8);
        }
        const QColor color = m_destructive ? theme.colors().error : theme.colors().onSurface;
        const QRectF iconRect(16, (height() - kMenuIcon) / 2.0, kMenuIcon, kMenuIcon);
        AppIcon::paint(painter, m_icon, iconRect, m_destructive ? color : theme.colors().onSurfaceVariant);
        const int textLeft = 16 + kMenuIcon + kMenuIconGap;
        const QRect textRect(textLeft, 0, width() - textLeft - 16, height());
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    AppIconGlyph m_icon;
    bool m_destructive;
};

// The item card's placeholder: four rows of a small square and a bar.
class MenuLoadingRows : public QWidget {
public:
    explicit MenuLoadingRows(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(4 * 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(AppTheme::of(this).colors().onSurface, 0.10));
        for (int row = 0; row < 4; ++row) {
            const qreal y = row * 30 + 8;
            painter.drawRoundedRect(QRectF(16, y, 14, 14), 3, 3);
            painter.drawRoundedRect(QRectF(42, y + 3, std::max(40, width() - 74 - row * 18), 8), 4, 4);
        }
    }
};

} // namespace

ActionMenuPopup::CardMetrics ActionMenuPopup::metricsOf(Kind kind)
{
    if (kind == Kind::Item)
        return { 200, 280, 140, 44 };
    return { 220, 300, 80, 48 };
}

QRect ActionMenuPopup::placeCard(Kind kind, QPoint pointer, QSize window, std::optional<int> entryCount)
{
    const CardMetrics metrics = metricsOf(kind);
    const int maxHeight = std::max(0, window.height() - 2 * kEdge);
    const int estimated = entryCount ? *entryCount * metrics.rowHeight + 2 * kMenuPadding : metrics.loadingHeight;
    const int height = std::min(estimated, maxHeight);
    const int width = std::min(metrics.maxWidth, std::max(0, window.width() - 2 * kEdge));
    int x = pointer.x();
    if (x + metrics.maxWidth + kEdge > window.width())
        x = window.width() - metrics.maxWidth - kEdge;
    x = std::max(x, kEdge);
    int y = pointer.y();
    if (y + height + kEdge > window.height())
        y = window.height() - height - kEdge;
    y = std::max(y, kEdge);
    return { x, y, width, height };
}

ActionMenuPopup* ActionMenuPopup::open(
    QWidget* context, QPoint globalPosition, Kind kind, QList<PermissionMenuItem> entries)
{
    QWidget* window = context->window();
    auto* popup = new ActionMenuPopup(window, window->mapFromGlobal(globalPosition), kind, std::move(entries));
    popup->show();
    popup->raise();
    popup->setFocus(Qt::PopupFocusReason);
    popup->animateOpening();
    return popup;
}

// The whole layer fades in, so the card and its shadow appear together.
void ActionMenuPopup::animateOpening()
{
    if (Motion::reduced())
        return;
    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0.0);
    setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", this);
    fade->setObjectName(QStringLiteral("menuOpening"));
    fade->setDuration(kOpeningMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

ActionMenuPopup::ActionMenuPopup(QWidget* window, QPoint pointer, Kind kind, QList<PermissionMenuItem> entries)
    : QWidget(window)
    , m_window(window)
    , m_pointer(pointer)
    , m_kind(kind)
    , m_entries(std::move(entries))
    , m_card(new MenuCard(this))
    , m_scroll(new QScrollArea(m_card))
    , m_body(new QWidget)
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    setObjectName(kind == Kind::Item ? QStringLiteral("itemMenu") : QStringLiteral("selectionMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_previousFocus = QApplication::focusWidget();
    m_card->setObjectName(QStringLiteral("menuCard"));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, kMenuPadding, 0, kMenuPadding);
    cardLayout->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // A press between the entries leaves the focus on the menu, not on its scroll area.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The card paints the background; the application's scroll area style would not
    // match it.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_scroll->setWidget(m_body);
    window->installEventFilter(this);
    setGeometry(window->rect());
    showLoading();
}

void ActionMenuPopup::clearCard()
{
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

void ActionMenuPopup::showLoading()
{
    clearCard();
    m_loading = true;
    m_shownCount = 0;
    if (m_kind == Kind::Item) {
        auto* rows = new MenuLoadingRows(m_body);
        rows->setObjectName(QStringLiteral("menuLoading"));
        m_bodyLayout->addWidget(rows);
    } else {
        auto* ring = new ProgressRing(24, m_body);
        ring->setObjectName(QStringLiteral("menuLoading"));
        m_bodyLayout->addWidget(ring, 0, Qt::AlignCenter);
    }
    m_bodyLayout->addStretch(1);
    place();
}

void ActionMenuPopup::showEntries(const std::optional<SharePermission>& granted, bool failed)
{
    clearCard();
    m_loading = false;
    m_shownCount = 0;
    const int rowHeight = metricsOf(m_kind).rowHeight;
    for (const PermissionMenuItem& entry : m_entries) {
        const bool allowed
            = failed ? !entry.requiredPermission : permissionSatisfies(granted, entry.requiredPermission);
        if (!allowed)
            continue;
        auto* row = new MenuEntryRow(entry, rowHeight, m_body);
        row->setObjectName(QStringLiteral("menuEntry"));
        connect(row, &QAbstractButton::clicked, this, [this, entry] { choose(entry); });
        m_bodyLayout->addWidget(row);
        row->show();
        ++m_shownCount;
    }
    m_bodyLayout->addStretch(1);
    place();
}

void ActionMenuPopup::place()
{
    setGeometry(m_window->rect());
    const std::optional<int> count = m_loading ? std::nullopt : std::optional<int>(m_shownCount);
    QRect card = placeCard(m_kind, m_pointer, m_window->size(), count);
    // The item card is as wide as its longest entry within its bounds; the selection
    // card's labels carry counts and are never cut, so it takes its full width.
    const CardMetrics metrics = metricsOf(m_kind);
    if (m_kind == Kind::Item) {
        const int wanted = std::clamp(m_body->sizeHint().width() + 24, metrics.minWidth, metrics.maxWidth);
        card.setWidth(std::min(card.width(), wanted));
    }
    m_card->setGeometry(card);
    update();
}

void ActionMenuPopup::choose(const PermissionMenuItem& entry)
{
    if (m_closing)
        return;
    dismiss();
    if (entry.onSelected)
        entry.onSelected();
}

ActionMenuPopup::~ActionMenuPopup()
{
    if (!m_closing) {
        m_closing = true;
        Q_EMIT closed();
    }
}

void ActionMenuPopup::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    m_window->removeEventFilter(this);
    // As a pop-up's, the focus comes back with its ring as it was.
    if (QWidget* next = focusAfterLayer(this, m_previousFocus, m_window))
        next->setFocus(Qt::PopupFocusReason);
    hide();
    Q_EMIT closed();
    deleteLater();
}

void ActionMenuPopup::mousePressEvent(QMouseEvent* event)
{
    if (!m_card->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ActionMenuPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActionMenuPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ShadowPainter::paintElevation(
        painter, QRectF(m_card->geometry()), kMenuRadius, 8, AppTheme::of(this).colors().shadow);
}

bool ActionMenuPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_action_menu_popup.cpp"
