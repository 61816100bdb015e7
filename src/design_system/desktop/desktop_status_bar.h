#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace korvane {

// The thin status line at the bottom of a wide window: leading segments, free space,
// trailing segments, with a thin separator between two neighbours. In a window
// narrower than the minimum width it takes no space and shows nothing. When the bar is
// too narrow for every segment, leading ones give way from the last: the trailing ones
// (what sync says) always read whole.
class DesktopStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;

    explicit DesktopStatusBar(int minimumWindowWidth, QWidget* parent = nullptr);

    // Replaces the segments; the bar takes them.
    void setSegments(const QList<QWidget*>& leading, const QList<QWidget*>& trailing);
    // Shown at the current window width.
    bool isShownAtWindowWidth() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followWindow();
    void applyWindowWidth();
    void fill(QHBoxLayout* row, const QList<QWidget*>& segments);
    void fitSegments();

    int m_minimumWindowWidth;
    QWidget* m_content;
    QHBoxLayout* m_leading;
    QHBoxLayout* m_trailing;
    QWidget* m_window = nullptr;
    bool m_shown = true;
};

} // namespace korvane
