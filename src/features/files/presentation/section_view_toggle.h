#pragma once

#include <QWidget>

namespace korvane {

class AppIconButton;
class ViewModeCubit;

// The pair of buttons that switches the browser between list and grid. Pressing the
// button of the mode in force does nothing.
class SectionViewToggle : public QWidget {
    Q_OBJECT
public:
    explicit SectionViewToggle(ViewModeCubit& viewMode, QWidget* parent = nullptr);

private:
    void render();

    ViewModeCubit& m_viewMode;
    AppIconButton* m_list;
    AppIconButton* m_grid;
};

} // namespace korvane
