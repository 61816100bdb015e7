/*
 * Turns the file browser's dependencies into the smaller bundles used by the details dialog and
 * the lists outside the browser, and into the home gallery's factory. The bundles nest: the
 * details context goes into the secondary actions, and these into the quick-access actions the
 * gallery receives. Handlers missing from the browser's dependencies are passed on as they are,
 * without a test here.
 */
#include "app/startup/quick_access_wiring.h"

#include "features/collaboration/application/gallery_folder_steps.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/presentation/recent_section_widget.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/files_browser_page_dependencies.h"
#include "features/shell/presentation/root_scaffold.h"

#include <QPointer>
#include <memory>
#include <QWidget>

namespace korvane {

namespace {

void showRecentFilesAbove(QWidget* widget)
{
    for (QWidget* ancestor = widget; ancestor; ancestor = ancestor->parentWidget()) {
        // The nearest frame ends the search even when it has no "recent" page; without a frame
        // above, nothing happens.
        if (auto* frame = qobject_cast<RootScaffold*>(ancestor)) {
            if (frame->hasPage(QStringLiteral("recent")))
                frame->showKeyInLayout(QStringLiteral("recent"));
            return;
        }
    }
}

} // namespace

DetailsDialogContext detailsContextOf(const FilesBrowserPageDependencies& files)
{
    return DetailsDialogContext { .browser = &files.browser,
        .thumbnails = files.thumbnails,
        .makeActivityTab = files.makeActivityTab,
        .makeSharesTab = files.makeSharesTab,
        .collaborationTabs = files.collaborationTabs };
}

SecondaryItemActions secondaryItemActionsOf(const FilesBrowserPageDependencies& files)
{
    return SecondaryItemActions {
        .details = detailsContextOf(files),
        .shareItem = files.shareItem,
        .openLinkSettings = files.openLinkSettings,
        .starItem = files.starItem,
    };
}

QuickAccessActions quickAccessActionsOf(
    const FilesBrowserPageDependencies& files, const FileOpenHooks& hooks, const Clock* clock)
{
    // Files open locally through the hook when there is one, else through the browser's own open
    // action.
    return QuickAccessActions {
        .openFile = fileOpenerByKind(hooks, hooks.openLocally ? hooks.openLocally : files.openFile),
        .secondary = secondaryItemActionsOf(files),
        .makeItemPermission = files.makeItemPermission,
        .thumbnails = files.thumbnails,
        .clock = clock,
    };
}

std::function<QWidget*(QWidget*)> homeGalleryFactory(std::function<std::unique_ptr<RecentFilesCubit>()> makeRecent,
    const FilesBrowserPageDependencies& files, FileOpenHooks hooks)
{
    if (!makeRecent)
        return {};
    // The dependencies are only borrowed for this call, and the caller may pass a local object.
    // What the gallery needs is taken out here, so that the closure below never refers to them.
    const QuickAccessActions actions = quickAccessActionsOf(files, hooks, &files.clock);
    ActiveDriveCubit* activeDrive = &files.activeDrive;
    FilesBrowserBloc* browser = &files.browser;
    return [makeRecent, actions, activeDrive, browser](QWidget* parent) -> QWidget* {
        // "Voir tout" looks for the frame the gallery stands in, known once it is made.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto* gallery = new RecentSectionWidget(
            RecentSectionWidget::Dependencies {
                .cubit = makeRecent(),
                .actions = actions,
                .openFolder = [activeDrive, browser](
                                  const DriveItem& folder) { openGalleryFolder(*activeDrive, *browser, folder); },
                .showAll =
                    [self] {
                        // Null until the constructor has returned, and null again once the gallery
                        // is destroyed; a call at either time does nothing.
                        if (*self)
                            showRecentFilesAbove(*self);
                    },
            },
            3, parent);
        *self = gallery;
        return gallery;
    };
}

} // namespace korvane
