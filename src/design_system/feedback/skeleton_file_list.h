#pragma once

#include <QWidget>

namespace korvane {

// Placeholder rows shaped like the file browser's list, pulsing while a folder loads.
class SkeletonFileList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;

    explicit SkeletonFileList(int itemCount = 8, QWidget* parent = nullptr);

    int itemCount() const { return m_itemCount; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_itemCount;
    qreal m_pulse = 0;
};

} // namespace korvane
