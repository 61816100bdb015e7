#pragma once

#include <QWidget>

namespace korvane {

// Shown while a stored session is restored: the brand on the surface colour and a
// small progress ring. No controls.
class SplashPage : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_ring = nullptr;
};

} // namespace korvane
