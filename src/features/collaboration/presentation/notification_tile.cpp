/*
 * Shows one notification as a focusable row and reports its activation by mouse or keyboard. The
 * constructor builds the widgets once; refresh then fills them from m_notification, and runs again
 * when setNotification brings different data or the language changes. The tile changes nothing in
 * the notification itself: activated hands it to the listener, and the read look comes only with a
 * later setNotification. Hover and keyboard focus affect painting alone.
 */
#include "features/collaboration/presentation/notification_tile.h"

#include "core/common/file_name_bytes.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/collaboration/domain/collaboration_time.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "l10n/app_l10n.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

// The context object selects the translations. generic and unknown leave the switch and share the
// fallback label, as would a value outside the enumeration.
QString notificationKindLabel(const QObject* context, AppNotificationType type)
{
    const AppL10n& texts = AppL10n::of(context);
    switch (type) {
    case AppNotificationType::shareReceived:
        return texts.notificationsNewShare();
    case AppNotificationType::shareRevoked:
        return texts.notificationsShareRevoked();
    case AppNotificationType::quotaWarning:
        return texts.notificationsQuotaAlert();
    case AppNotificationType::mention:
        return QStringLiteral("Mention");
    case AppNotificationType::generic:
    case AppNotificationType::unknown:
        break;
    }
    return QStringLiteral("Notification");
}

NotificationTile::NotificationTile(const AppNotification& notification, QWidget* parent)
    : QWidget(parent)
    , m_notification(notification)
{
    setObjectName(QStringLiteral("notificationTile"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    m_avatar = new CollaborationAvatar(notificationGlyph(notification.type), 40, this);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("notificationTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("notificationMessage"));
    // Markup in a message is shown as text, not interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::NoTextInteraction);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("notificationTime"));
    m_time->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(m_time,
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    texts->addWidget(m_time);
    row->addLayout(texts, 1);
    m_dot = new UnreadDot(this);
    m_dot->setObjectName(QStringLiteral("notificationUnreadDot"));
    m_dot->setFocusPolicy(Qt::NoFocus);
    // The dot takes neither focus nor mouse events, so a click on it reaches the tile and each
    // notification stays a single stop in the tab order.
    m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    refresh();
}

void NotificationTile::setNotification(const AppNotification& notification)
{
    // The type is compared on its own as well, so a change of type alone still refreshes the glyph
    // and label, whatever the equality operator covers. Equal data returns early and spares the
    // texts and style bindings.
    if (notification == m_notification && notification.type == m_notification.type)
        return;
    m_notification = notification;
    refresh();
}

void NotificationTile::refresh()
{
    const bool unread = m_notification.isUnread();
    m_avatar->setGlyph(notificationGlyph(m_notification.type));
    m_title->setText(notificationKindLabel(this, m_notification.type));
    m_message->setText(displayNameWrapping(m_notification.message));
    m_time->setText(collaboration::localDateTime(m_notification.createdAt));
    // The lambda captures unread by value, so a binding made earlier would keep the old weight:
    // both labels are bound again at each refresh. Unread gives 700 and 600, read gives 500 and
    // 400.
    TextStyleBinding::bind(
        m_title, [unread](const AppTheme& theme) { return theme.text().titleSmall.withWeight(unread ? 700 : 500); });
    TextStyleBinding::bind(
        m_message, [unread](const AppTheme& theme) { return theme.text().bodyMedium.withWeight(unread ? 600 : 400); });
    m_dot->setVisible(unread);
    // Built from the title just set above, so it must stay after that call to be in the current
    // language and of the current kind.
    setAccessibleName(m_title->text() + QStringLiteral(" — ") + displayName(m_notification.message));
}

void NotificationTile::paintEvent(QPaintEvent*)
{
    // With neither hover nor a focus ring nothing is painted. When both apply, the ring's stronger
    // 0.08 opacity wins over the 0.05 of hover.
    const bool ring = m_focusRing.shows(this);
    if (!m_hovered && !ring)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor highlight = AppTheme::of(this).colors().onSurface;
    highlight.setAlphaF(ring ? 0.08 : 0.05);
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
}

void NotificationTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the tile cancels the click. Other buttons, and releases outside, go on to
    // the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT activated(m_notification);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void NotificationTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT activated(m_notification);
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotificationTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void NotificationTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void NotificationTile::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(this, event);
    QWidget::focusInEvent(event);
}

void NotificationTile::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut(this, event);
    QWidget::focusOutEvent(event);
}

void NotificationTile::changeEvent(QEvent* event)
{
    // The kind's label is a translated string already copied into the title, so it has to be
    // fetched again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace korvane

#include "moc_notification_tile.cpp"
