#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace korvane {

class AuthCubit;
class DrivesListCubit;
class WorkspacePreviewCubit;
struct DriveItem;

// What the workspaces overview is given by whoever shows it (the root layout through
// the service locator, or a test).
struct WorkspacesOverviewDependencies {
    // A fresh list holder for the screen, and one preview holder per drive card.
    std::function<std::unique_ptr<DrivesListCubit>()> makeDrivesList;
    std::function<std::unique_ptr<WorkspacePreviewCubit>()> makePreview;
    std::function<void(const QString& driveId)> openDrive;
    // Opens a file with its local application.
    std::function<void(const DriveItem& item)> openFile;
    // Null when the screen cannot go back: then there is no back button.
    std::function<void()> goBack;
    // The session whose user the avatar shows; null shows no avatar.
    AuthCubit* session = nullptr;
    // What tapping the avatar does (the settings page); may be null.
    std::function<void()> openSettings;
};

} // namespace korvane
