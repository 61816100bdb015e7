#pragma once

#include "features/collaboration/presentation/quick_access_actions.h"

#include <functional>
#include <memory>

class QWidget;

namespace korvane {

class RecentFilesCubit;
struct DetailsDialogContext;
struct FilesBrowserPageDependencies;

// The details dialog over the file browser's holders and tabs.
DetailsDialogContext detailsContextOf(const FilesBrowserPageDependencies& files);

// What every list of items outside the browser hands on (handleSecondaryItemAction):
// the browser's details, share dialog, public link and star.
SecondaryItemActions secondaryItemActionsOf(const FilesBrowserPageDependencies& files);

// What the recent, favorite and shared lists do with an item: the file browser's open,
// details, share and star actions, a file opened by its kind through the hooks.
QuickAccessActions quickAccessActionsOf(
    const FilesBrowserPageDependencies& files, const FileOpenHooks& hooks, const Clock* clock);

// The home gallery above a drive's root: a folder card opens the folder on its own
// drive, "Voir tout" shows the recent files' branch of the frame it stands in.
std::function<QWidget*(QWidget*)> homeGalleryFactory(std::function<std::unique_ptr<RecentFilesCubit>()> makeRecent,
    const FilesBrowserPageDependencies& files, FileOpenHooks hooks);

} // namespace korvane
