#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace korvane {

// An indeterminate circular progress indicator: an arc turning over a faint track, in
// the theme's primary colour unless given one. It turns only while it is visible.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    // The stroke is a tenth of the diameter, at least 3.
    explicit ProgressRing(int diameter, QWidget* parent = nullptr);
    ProgressRing(int diameter, qreal stroke, QWidget* parent = nullptr);

    // An invalid colour (the default) follows the theme's primary colour.
    void setColor(const QColor& color);
    // Length of the turning arc, 100 degrees by default.
    void setArcSpan(int degrees);
    // The faint full circle under the arc, shown by default.
    void setTrackVisible(bool visible);

    qreal strokeWidth() const { return m_stroke; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_stroke;
    QColor m_color;
    int m_arcSpan = 100;
    bool m_trackVisible = true;
    qreal m_angle = 0;
    QVariantAnimation* m_spin;
};

} // namespace korvane
