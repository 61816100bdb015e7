#pragma once

#include "design_system/support/app_icon.h"

#include <QAbstractButton>
#include <QWidget>

class QButtonGroup;

namespace korvane {

// One entry of the settings rail: icon and label on one line; the selected one has a
// 3-pixel bar at its start and a medium weight, a hovered one a light tint. The focus
// ring shows only when the keyboard brought the focus, not after a click.
class SettingsRailEntry : public QAbstractButton {
    Q_OBJECT
public:
    SettingsRailEntry(AppIconGlyph glyph, const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    AppIconGlyph m_glyph;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

// The wide layout's list of the four sections, 248 pixels wide.
class SettingsRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 248;

    struct Entry {
        QString key;
        AppIconGlyph glyph;
        QString label;
    };

    SettingsRail(const QList<Entry>& entries, const QString& selected, QWidget* parent = nullptr);

    void select(const QString& key);

Q_SIGNALS:
    void selected(const QString& key);

private:
    QButtonGroup* m_group;
};

} // namespace korvane
