#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace korvane {

template <typename State> class StateHolder;

// The bell of the file browser's title bar: the unread count on a small badge (none at
// 0, "99+" above 99), following the count's holder.
class NotificationBell : public QAbstractButton {
    Q_OBJECT
public:
    explicit NotificationBell(StateHolder<int>& count, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    static QString badgeText(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();

    QPointer<StateHolder<int>> m_count;
    int m_shown = 0;
    bool m_hovered = false;
};

} // namespace korvane
