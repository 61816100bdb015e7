/*
 * Declares a widget of fixed size whose own animation moves the angle it paints.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace korvane {

// An indeterminate circular progress indicator.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(int diameter, qreal stroke, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_stroke;
    // Invalid until setColor() is called; the theme's primary colour stands in.
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation* m_spin;
};

} // namespace korvane
