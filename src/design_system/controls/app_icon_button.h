#pragma once

#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace korvane {

// A round, icon-only button with a hover and press highlight, and a focus ring when
// reached by the keyboard: close buttons, field suffixes, toolbar actions. Enter,
// Return and Space press it.
class AppIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppIconButton(AppIconGlyph glyph, int iconSize = 20, QWidget* parent = nullptr);

    void setGlyph(AppIconGlyph glyph);
    AppIconGlyph glyph() const { return m_glyph; }
    int iconPixelSize() const { return m_iconSize; }
    // Colour of the icon; invalid (the default) means on-surface-variant of the theme.
    void setIconColor(const QColor& color);
    // Square side of the button; 36 by default for 20 px icons, the icon plus 8 otherwise.
    void setButtonSize(int side);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppIconGlyph m_glyph;
    int m_iconSize;
    int m_side;
    QColor m_iconColor;
    qreal m_hover = 0;
    KeyboardFocusRing m_focusRing;
    QVariantAnimation* m_hoverAnimation;
};

} // namespace korvane
