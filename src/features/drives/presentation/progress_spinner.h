#pragma once

#include <QWidget>

class QVariantAnimation;

namespace korvane {

// An indeterminate circular progress indicator in the theme's primary colour.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter = 36, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_spin;
    qreal m_angle = 0;
};

} // namespace korvane
