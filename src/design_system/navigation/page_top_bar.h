#pragma once

class QAbstractButton;
class QWidget;

namespace korvane {

// The top bar of a page, whatever draws it. While the bar shows, the window's toasts come
// below it, so its buttons stay in sight and within reach; when it carries the page's back
// arrow, the back keys pressed in the page do what the arrow does (BackKeys).
class PageTopBar {
public:
    static void declare(QWidget* page, QWidget* bar, QAbstractButton* back = nullptr);
};

} // namespace korvane
