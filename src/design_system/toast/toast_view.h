#pragma once

#include "design_system/toast/toast_spec.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QVariantAnimation;

namespace korvane {

class AppIconButton;

// One toast card drawn on the window's top layer: severity icon, message, close button.
class ToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 320;
    static constexpr int kEdgeOffset = 16;
    static constexpr int kSlotPitch = 80;

    ToastView(const ToastSpec& spec, QWidget* window);

    const ToastSpec& spec() const { return m_spec; }
    // Places the card in a slot (0 = top): its top edge 16 + 80 x slot pixels below the
    // window's top, its right edge 16 pixels left of the window's right edge.
    void setSlot(int index);
    int slot() const { return m_slot; }
    // The card's place in the window, without the shadow around it.
    QRect cardGeometry() const;
    QSize cardSize() const;
    void playEntrance();

Q_SIGNALS:
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QPoint cardTopLeftInWindow() const;
    void applyPosition();
    bool passToWidgetBelow(const QMouseEvent& mouse);

    ToastSpec m_spec;
    QLabel* m_message;
    AppIconButton* m_close;
    int m_slot = 0;
    qreal m_slideOffset = 0;
    QVariantAnimation* m_entrance = nullptr;
    // The widget under the shadow that a press went to: its move and release follow it.
    QPointer<QWidget> m_passedTo;
};

} // namespace korvane
