#pragma once

#include <QSize>
#include <QWidget>

namespace korvane {

// Its child widgets (chips) side by side at their size hints, `spacing` pixels apart,
// wrapping to the next line when the row is full; its height follows its width.
class ChipWrap : public QWidget {
public:
    explicit ChipWrap(int spacing, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool place) const;

    int m_spacing;
};

} // namespace korvane
