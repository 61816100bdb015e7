#pragma once

#include <QWidget>

namespace korvane {

// The logo on a white rounded tile; with a soft shadow when `elevated`.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int tileSize, bool elevated = false, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tile;
    bool m_elevated;
};

} // namespace korvane
