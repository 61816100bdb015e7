#pragma once

#include "design_system/support/keyboard_focus.h"
#include "features/collaboration/domain/app_notification.h"

#include <QWidget>

class QLabel;

namespace korvane {

class CollaborationAvatar;
class UnreadDot;

// One notification: its kind's glyph and label, the message and the time; a dot while
// unread. A click, Enter or Space activates it.
class NotificationTile : public QWidget {
    Q_OBJECT
public:
    explicit NotificationTile(const AppNotification& notification, QWidget* parent = nullptr);

    void setNotification(const AppNotification& notification);
    const AppNotification& notification() const { return m_notification; }

Q_SIGNALS:
    void activated(const korvane::AppNotification& notification);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();

    AppNotification m_notification;
    CollaborationAvatar* m_avatar;
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_time;
    UnreadDot* m_dot;
    bool m_hovered = false;
    KeyboardFocusRing m_focusRing;
};

// The label of a kind as the page shows it, in the widget's language.
QString notificationKindLabel(const QObject* context, AppNotificationType type);

} // namespace korvane
