#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QStackedLayout;

namespace korvane {

class AppIconButton;
class AuthCubit;
class FilesBrowserActions;
class FilesBrowserBloc;
class SelectionCubit;
struct FilesBrowserLoaded;

// The file browser's top bar: the drive's title with the back, details, refresh and
// folder import buttons and the avatar; while items are selected, their count with the
// share (one item), move, delete and more buttons on the primary container's tint.
class FilesBrowserAppBar : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        FilesBrowserBloc& browser;
        SelectionCubit& selection;
        FilesBrowserActions& actions;
        AuthCubit* session = nullptr;
        // Without a repository there is no destination picker, so no move.
        bool canMove = false;
        // Without a share dialog there is no "Partager".
        bool canShare = false;
        // The notification bell before the avatar; none without it.
        std::function<QWidget*(QWidget* parent)> makeNotificationBell;
        // The search field after the drive's title; none without it.
        std::function<QWidget*(QWidget* parent)> makeHeaderSearch;
    };

    static constexpr int kHeight = 56;

    FilesBrowserAppBar(Sources sources, QWidget* parent = nullptr);

    AppIconButton* detailsButton() const { return m_detailsButton; }
    // onBrowser: the page shows the active drive's browser; loaded: its open folder, if any.
    void render(bool onBrowser, const FilesBrowserLoaded* loaded, bool canImportFolder);

Q_SIGNALS:
    void detailsToggleRequested();
    void importFolderRequested();
    void selectionMoreRequested(QWidget* anchor);

private:
    QWidget* buildDefaultBar();
    QWidget* buildSelectionBar();

    Sources m_sources;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_defaultBar = nullptr;
    QWidget* m_selectionBar = nullptr;
    AppIconButton* m_upButton = nullptr;
    AppIconButton* m_detailsButton = nullptr;
    AppIconButton* m_importFolderButton = nullptr;
    QLabel* m_selectionTitle = nullptr;
    AppIconButton* m_shareSelectionButton = nullptr;
};

} // namespace korvane
