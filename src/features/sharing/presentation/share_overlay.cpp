/*
 * Covers the window with a dimmed scrim and a centred card, and hands the outcome to a waiting
 * coroutine. open() sizes and shows the overlay, and an event filter on the window keeps it fitted
 * afterwards. Escape, a press on the scrim and outside callers all end in finish(), which emits
 * finished() and schedules deletion. resultOf() hears that signal or the overlay's destruction
 * through a relay that keeps the first value it gets.
 */
#include "features/sharing/presentation/share_overlay.h"

#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"

#include <QCoroSignal>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <memory>

namespace korvane {

namespace {

class ShareOverlayCardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, AppTheme::of(this).colors().surface);
    }
};

} // namespace

ShareOverlay::ShareOverlay(QWidget* context)
    : QWidget(context ? context->window() : nullptr)
    , m_window(context ? context->window() : nullptr)
    , m_card(new ShareOverlayCardFrame(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    markFocusLayer(this);
    m_card->setObjectName(QStringLiteral("shareOverlayCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, false);
    if (m_window)
        m_window->installEventFilter(this);
}

void ShareOverlay::open()
{
    // Read before setFocus() below moves the focus here; finish() passes it on to
    // closeFocusLayer().
    m_previousFocus = m_window ? m_window->focusWidget() : nullptr;
    if (m_window)
        setGeometry(m_window->rect());
    placeCard();
    show();
    raise();
    if (m_window)
        KorvaToast::raiseAbove(m_window);
    setFocus(Qt::OtherFocusReason);
}

QRect ShareOverlay::cardGeometry(const QSize& window) const
{
    const QSize size = cardSize(window);
    // Integer centring: a 480x600 card in a 1000x700 window starts at (260, 50).
    return { (window.width() - size.width()) / 2, (window.height() - size.height()) / 2, size.width(), size.height() };
}

void ShareOverlay::placeCard()
{
    m_card->setGeometry(cardGeometry(size()));
    // The card's content (scroll areas, side panels) stays inside its rounded corners.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(m_card->rect()), 12, 12);
    m_card->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void ShareOverlay::finish(std::optional<QVariant> result)
{
    if (m_finished)
        return;
    // Set before the signal goes out, so a slot that calls finish() again stops at the check
    // above.
    m_finished = true;
    if (m_window)
        m_window->removeEventFilter(this);
    closeFocusLayer(this, m_previousFocus, m_window);
    Q_EMIT finished(result);
    deleteLater();
}

void ShareOverlayRelay::deliver(std::optional<QVariant> result)
{
    // After finished(), the overlay's destruction delivers nullopt too; this check keeps it from
    // replacing the real result.
    if (m_delivered)
        return;
    m_delivered = true;
    m_result = std::move(result);
    Q_EMIT delivered();
}

QCoro::Task<std::optional<QVariant>> ShareOverlay::resultOf(ShareOverlay* overlay)
{
    // Owned here, so that it outlives the overlay it listens to.
    const auto relay = std::make_unique<ShareOverlayRelay>();
    ShareOverlayRelay* listener = relay.get();
    QObject::connect(overlay, &ShareOverlay::finished, listener,
        [listener](std::optional<QVariant> value) { listener->deliver(std::move(value)); });
    QObject::connect(overlay, &QObject::destroyed, listener, [listener] { listener->deliver(std::nullopt); });
    // finished() went out before the connection above, so its value cannot be had any more and the
    // caller gets none.
    if (overlay->isFinished())
        co_return std::nullopt;
    if (!relay->isDelivered())
        co_await qCoro(listener, &ShareOverlayRelay::delivered);
    co_return relay->result();
}

void ShareOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void ShareOverlay::mousePressEvent(QMouseEvent* event)
{
    // The card is a direct child, so its geometry and the event position share the overlay's
    // coordinates.
    if (m_scrimDismisses && !m_card->geometry().contains(event->position().toPoint()))
        finish(std::nullopt);
    event->accept();
}

void ShareOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ShareOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        // Must come before placeCard(), which centres the card by the overlay's own size.
        setGeometry(m_window->rect());
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_share_overlay.cpp"
