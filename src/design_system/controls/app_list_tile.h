#pragma once

#include "design_system/support/app_icon.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;

namespace korvane {

class AppSwitch;

enum class AppListTileVariant { Standard, WithSubtitle, WithSwitch, WithCheckbox, Compact };

// A list row: leading icon (or check box), title, optional subtitle, and a trailing
// element chosen by the variant (switch, chevron when interactive, or a given widget).
// An interactive row reports presses with clicked(); a switch row reports the user's
// changes of the switch with toggled().
class AppListTile : public QWidget {
    Q_OBJECT
public:
    explicit AppListTile(
        const QString& title, AppListTileVariant variant = AppListTileVariant::Standard, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle); // empty hides it
    void setLeadingIcon(AppIconGlyph glyph);
    void setIconColor(const QColor& color); // invalid: on-surface-variant
    void setTrailing(QWidget* trailing); // takes ownership; replaces the variant's element
    void setSwitchValue(std::optional<bool> value);
    void setInteractive(bool interactive);
    void setDestructive(bool destructive);

    AppListTileVariant variant() const { return m_variant; }
    QColor titleColor() const;
    QColor iconColor() const;
    bool isInteractive() const { return m_interactive; }
    // Whether a click on the row emits clicked(): an enabled interactive row without
    // a switch or a check box.
    bool acceptsTap() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildTrailing();
    void restyle();

    AppListTileVariant m_variant;
    AppIconGlyph m_glyph = AppIconGlyph::None;
    QColor m_iconColor;
    bool m_destructive = false;
    bool m_pressed = false;
    // The focus came with a click: no ring, also once a dialog the click opened hands it back.
    bool m_focusFromPointer = false;
    std::optional<bool> m_switchValue;
    bool m_interactive = false;
    QHBoxLayout* m_row;
    QLabel* m_leadingIcon = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_trailing = nullptr;
    QWidget* m_customTrailing = nullptr;
    AppSwitch* m_switch = nullptr;
    QLabel* m_chevron = nullptr;
};

} // namespace korvane
