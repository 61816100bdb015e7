#pragma once

#include <QWidget>

namespace korvane {

// The sign-in screen's background: the brand picture under a dark vertical gradient,
// or the theme's surface colour. It paints every pixel, so what lies on it never
// shows stale content.
class BrandBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit BrandBackdrop(QWidget* parent = nullptr);

    void setSurfaceOnly(bool surfaceOnly);
    bool isSurfaceOnly() const { return m_surfaceOnly; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_surfaceOnly = false;
};

} // namespace korvane
