/*
 * Declares the widget that main() shows. Private builders return the pieces as plain widgets,
 * which the page builders and a stacked widget bring together, and the public calls let the caller
 * choose a page or start a sample.
 */
#pragma once

#include <QWidget>

class QStackedWidget;

namespace korvane {

class AppButton;
class ThemeCubit;

// One page showing every design-system component, with a light/dark switch.
class GalleryWindow : public QWidget {
    Q_OBJECT
public:
    explicit GalleryWindow(ThemeCubit* themes, QWidget* parent = nullptr);

    // 0: controls, 1: feedback views.
    void showPage(int page);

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
    QWidget* buildAvatars();
    QWidget* buildTypography();
    QWidget* buildSwatches();
    QWidget* buildControlsPage();
    QWidget* buildFeedbackPage();

    // Not created here: main() passes it in and deletes the window first.
    ThemeCubit* m_themes;
    QStackedWidget* m_pages = nullptr;
    AppButton* m_tabs[2] = { nullptr, nullptr };
};

} // namespace korvane
