#pragma once

#include "design_system/support/app_icon.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace korvane {

// One part of the desktop status bar: an icon, a label and a tooltip, in the bar's muted
// colour unless given one. A clickable segment shows a pointing hand and emits
// clicked(). The label is drawn as plain text.
class StatusBarSegment : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 13;
    static constexpr int kPixelSize = 11;

    StatusBarSegment(AppIconGlyph glyph, const QString& label, const QString& tooltip, QWidget* parent = nullptr);

    void setColor(const std::optional<QColor>& color);
    void setClickable(bool clickable);

    AppIconGlyph glyph() const { return m_glyph; }
    QString label() const { return m_label; }
    std::optional<QColor> color() const { return m_color; }
    bool isClickable() const { return m_clickable; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;

    AppIconGlyph m_glyph;
    QString m_label;
    std::optional<QColor> m_color;
    bool m_clickable = false;
};

} // namespace korvane
