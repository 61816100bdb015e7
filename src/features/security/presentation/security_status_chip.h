#pragma once

#include "design_system/support/app_icon.h"

#include <QWidget>

namespace korvane {

enum class SecurityStatusTone { neutral, positive, warning, accent };

// A small, fully rounded status pill: an optional icon and a label coloured by tone.
class SecurityStatusChip : public QWidget {
    Q_OBJECT
public:
    SecurityStatusChip(const QString& label, SecurityStatusTone tone, AppIconGlyph icon = AppIconGlyph::None,
        QWidget* parent = nullptr);

    QString label() const { return m_label; }
    SecurityStatusTone tone() const { return m_tone; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    QString m_label;
    SecurityStatusTone m_tone;
    AppIconGlyph m_icon;
};

} // namespace korvane
