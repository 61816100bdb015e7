#pragma once

#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace korvane {

struct ColorScheme;

enum class SkeletonShape { Rectangle, Circle };

// A pulsing placeholder shape shown while content loads.
class Skeleton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 1100;
    static constexpr qreal kDefaultRadius = 6;

    // Without a width the bar takes the full width available.
    Skeleton(std::optional<int> width, int height, std::optional<qreal> radius = std::nullopt,
        SkeletonShape shape = SkeletonShape::Rectangle, QWidget* parent = nullptr);

    qreal cornerRadius() const;
    SkeletonShape shape() const { return m_shape; }
    // Fill at a point of the pulse: 0 surface container highest .. 1 surface container high.
    static QColor fillColor(const ColorScheme& scheme, qreal pulse);
    // Shared by the placeholders that pulse together: forward then back, eased.
    static QVariantAnimation* createPulse(QObject* owner);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qreal> m_radius;
    SkeletonShape m_shape;
    qreal m_pulse = 0;
};

} // namespace korvane
