/*
 * Places the visible child widgets in rows at their size hints; one walk serves both measuring and
 * placing, so the height computed for a width matches the rows a resize makes.
 */
#include "design_system/controls/chip_wrap.h"

#include <algorithm>

namespace korvane {

ChipWrap::ChipWrap(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
}

QSize ChipWrap::sizeHint() const
{
    return { 200, heightForWidth(std::max(width(), 200)) };
}

void ChipWrap::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

int ChipWrap::arrange(int width, bool place) const
{
    int x = 0;
    int y = 0;
    int line = 0;
    for (QObject* child : children()) {
        auto* chip = qobject_cast<QWidget*>(child);
        if (!chip || chip->isHidden())
            continue;
        const QSize size = chip->sizeHint();
        // x > 0 lets a chip wider than the row start where it is, not below an empty line; it is
        // then squeezed to the width.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += line + m_spacing;
            line = 0;
        }
        if (place)
            chip->setGeometry(x, y, std::min(size.width(), width), size.height());
        x += size.width() + m_spacing;
        line = std::max(line, size.height());
    }
    return y + line;
}

} // namespace korvane
