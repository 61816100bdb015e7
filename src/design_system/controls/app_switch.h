#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace korvane {

// An on/off switch: a pill track with a sliding thumb that grows when on.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void animateTo(bool on);

    qreal m_position = 0;
    QVariantAnimation* m_animation;
};

} // namespace korvane
