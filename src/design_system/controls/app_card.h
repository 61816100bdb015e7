#pragma once

#include <QFrame>

class QVariantAnimation;
class QVBoxLayout;

namespace korvane {

class ElevationShadowEffect;

enum class AppCardVariant { Elevated, Outlined, Filled, Tonal, Soft };

// A card around one child. An interactive card shows a pointing hand, rises by 2 and
// tints while hovered, presses in slightly and reports presses with clicked().
class AppCard : public QFrame {
    Q_OBJECT
public:
    struct Look {
        QColor background;
        QColor border; // invalid: no border
        qreal borderWidth;
        qreal elevation;
        qreal radius;
    };

    explicit AppCard(AppCardVariant variant = AppCardVariant::Elevated, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setPadding(const QMargins& padding);
    void setPadding(int padding) { setPadding(QMargins(padding, padding, padding, padding)); }
    void setVariant(AppCardVariant variant);
    AppCardVariant variant() const { return m_variant; }
    void setInteractive(bool interactive);
    bool isInteractive() const { return m_interactive; }

    // The variant's resting look for the theme in force.
    Look baseLook() const;
    // Current elevation and fill, hover and press included.
    qreal currentElevation() const;
    QColor currentBackground() const;
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void refreshShadow();

    AppCardVariant m_variant;
    bool m_interactive = false;
    QWidget* m_child = nullptr;
    QVBoxLayout* m_layout;
    ElevationShadowEffect* m_shadow;
    bool m_hovered = false;
    bool m_pressed = false;
    qreal m_hoverProgress = 0;
    qreal m_scale = 1.0;
    QVariantAnimation* m_hoverAnimation;
    QVariantAnimation* m_pressAnimation;
};

} // namespace korvane
