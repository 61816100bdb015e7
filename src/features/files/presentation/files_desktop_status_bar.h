#pragma once

#include "features/files/application/files_status_bar_model.h"

#include <QWidget>

namespace korvane {

class ActiveDriveCubit;
class DesktopStatusBar;
class FilesStatusFeed;
class SelectionCubit;
class StatusBarSegment;
struct ColorScheme;
class TransfersPanelController;
class UploadQueueCubit;

// The browser's status line on wide windows: the active drive, the quota, the items kept
// offline, the selection and the state of synchronisation and uploads. A click on the
// uploads segment opens the transfers panel; one on the sync error asks the feed for a
// sync pass.
class FilesDesktopStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumWindowWidth = 1200;

    struct Sources {
        ActiveDriveCubit& activeDrive;
        SelectionCubit& selection;
        UploadQueueCubit* uploads = nullptr;
        TransfersPanelController* transfers = nullptr;
        // The sync state, the pinned count and the quota; without it the bar shows the
        // sync as idle, no pinned items and no quota.
        FilesStatusFeed* feed = nullptr;
    };

    explicit FilesDesktopStatusBar(Sources sources, QWidget* parent = nullptr);

    const FilesStatusBarModel& model() const { return m_model; }

    // The design system's segment for one segment of the model, without its action.
    static StatusBarSegment* makeSegment(const FilesStatusSegment& spec, const ColorScheme& colors);

Q_SIGNALS:
    void syncNowRequested();

private:
    FilesStatusBarInputs inputs() const;
    void render();

    Sources m_sources;
    DesktopStatusBar* m_bar;
    FilesStatusBarModel m_model;
    bool m_rendered = false;
};

} // namespace korvane
