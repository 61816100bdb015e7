#pragma once

#include <QWidget>

namespace korvane {

class ThemeCubit;

// One page showing every design-system component, with a light/dark switch.
class GalleryWindow : public QWidget {
    Q_OBJECT
public:
    explicit GalleryWindow(ThemeCubit* themes, QWidget* parent = nullptr);

    void showSampleToasts();
    void openSampleDialog();

private:
    QWidget* buildHeader();
    QWidget* buildButtons();
    QWidget* buildFields();
    QWidget* buildCards();
    QWidget* buildListAndAvatars();
    QWidget* buildFeedback();
    QWidget* buildSkeletons();

    ThemeCubit* m_themes;
};

} // namespace korvane
