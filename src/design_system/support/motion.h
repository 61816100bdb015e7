#pragma once

class QVariantAnimation;
class QVariant;

namespace korvane {

// Whether components animate. Reduced motion (an accessibility choice, and tests)
// makes every transition jump straight to its end.
class Motion {
public:
    static bool reduced();
    static void setReduced(bool reduced);
    // Runs the animation from its current value to the target, or jumps there.
    static void animate(QVariantAnimation* animation, const QVariant& from, const QVariant& to);
};

} // namespace korvane
