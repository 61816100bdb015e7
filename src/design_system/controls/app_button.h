#pragma once

#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"

#include <QAbstractButton>

class QMenu;
class QVariantAnimation;

namespace korvane {

class AppIconButton;

enum class AppButtonVariant { Primary, Secondary, Destructive, Text, Icon };
enum class AppButtonSize { Small, Medium, Large };

// The application's button: filled (primary, destructive), outlined (secondary) or
// text only, in three sizes, with optional icons and a loading spinner. It reports
// presses with clicked(); while loading it keeps its colours but takes no press.
class AppButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Metrics {
        int paddingH;
        int paddingV;
        int minHeight;
        int iconSize;
    };
    static Metrics metrics(AppButtonSize size);

    // Throws std::logic_error for AppButtonVariant::Icon: use iconButton().
    AppButton(const QString& label, AppButtonVariant variant, QWidget* parent = nullptr);
    // The icon-only button.
    static AppIconButton* iconButton(AppIconGlyph glyph, const QString& tooltip, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return text(); }
    void setVariant(AppButtonVariant variant);
    AppButtonVariant variant() const { return m_variant; }
    void setSize(AppButtonSize size);
    AppButtonSize buttonSize() const { return m_size; }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setLeadingIcon(AppIconGlyph glyph);
    AppIconGlyph leadingIcon() const { return m_leading; }
    void setTrailingIcon(AppIconGlyph glyph);
    AppIconGlyph trailingIcon() const { return m_trailing; }
    void setFullWidth(bool fullWidth);
    bool isFullWidth() const { return m_fullWidth; }
    // A text button whose action destroys something draws its label and icons in the
    // theme's error colour instead of the primary one.
    void setErrorTone(bool errorTone);
    bool hasErrorTone() const { return m_errorTone; }

    // Colours in force for the current state (for tests and custom painting).
    QColor backgroundColor() const;
    QColor foregroundColor() const;
    QColor spinnerColor() const;
    // Where the content pieces sit, in widget coordinates.
    struct ContentLayout {
        QRectF spinner;
        QRectF leading;
        QRectF label;
        QRectF trailing;
    };
    ContentLayout contentLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshCursor();
    QFont labelFont() const;
    int contentWidth() const;
    void animateHover(qreal to);

    AppButtonVariant m_variant;
    AppButtonSize m_size = AppButtonSize::Medium;
    bool m_loading = false;
    bool m_fullWidth = false;
    bool m_errorTone = false;
    KeyboardFocusRing m_focusRing;
    AppIconGlyph m_leading = AppIconGlyph::None;
    AppIconGlyph m_trailing = AppIconGlyph::None;
    qreal m_hover = 0;
    qreal m_spin = 0;
    QVariantAnimation* m_hoverAnimation;
    QVariantAnimation* m_spinAnimation;
};

// Opens `menu` under `button` whenever the button is pressed (click, Enter, Space), the
// way a toolkit button with a menu does; the menu should be the button's child, so
// that it goes with it, and gives the focus back to the button when it closes.
void openMenuOnPress(QAbstractButton* button, QMenu* menu);

} // namespace korvane
