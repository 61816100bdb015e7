#pragma once

class QAbstractButton;
class QWidget;

namespace korvane {

// The top bar of a page, whatever draws it. When it carries the page's back arrow, the
// back keys pressed in the page do what the arrow does (BackKeys).
class PageTopBar {
public:
    static void declare(QWidget* page, QWidget* bar, QAbstractButton* back = nullptr);
};

} // namespace korvane
