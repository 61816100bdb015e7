/*
 * Makes the actions that open an item in the in-app viewers, and adds a preview picture to the
 * details tabs. When the preview client is not registered, the entry points give back an empty
 * action, a null page or the tabs unchanged; previewPageDependencies relies on that test and
 * fetches the client without one. The viewers take the same bundle, rebuilt at each opening. The
 * actions keep the locator's address, so it must outlive them.
 */
#include "app/startup/preview_actions.h"

#include "app/locator/file_opener_factory.h"
#include "core/locator/service_locator.h"
#include "features/files/application/item_permission_cubit.h"
#include "features/files/data/preview_remote_datasource.h"
#include "features/opener/application/opener_downloads.h"
#include "features/opener/presentation/file_open_starter.h"
#include "features/preview/domain/preview_kind.h"
#include "features/preview/presentation/pdf_reader_page.h"
#include "features/preview/presentation/preview_image_view.h"
#include "features/preview/presentation/preview_page.h"
#include "features/preview/presentation/text_viewer_page.h"
#include "features/shell/application/context_rail_controller.h"

namespace korvane {

namespace {

PreviewPageDependencies previewPageDependencies(ServiceLocator& locator, OpenItemAction openDocsEditor)
{
    PreviewPageDependencies deps;
    deps.previews = &locator.get<PreviewRemoteDatasource>();
    // Without the downloads service, openExternally stays empty. The opener is made anew at each
    // call.
    if (locator.isRegistered<OpenerDownloads>()) {
        ServiceLocator* l = &locator;
        deps.openExternally = [l](QWidget* context, const DriveItem& item) {
            startFileOpen(locator::makeFileOpener(*l), context, item);
        };
    }
    deps.openDocsEditor = std::move(openDocsEditor);
    if (locator.isRegistered<ItemPermissionCubit>()) {
        ServiceLocator* l = &locator;
        deps.makeItemPermission = [l] { return l->create<ItemPermissionCubit>(); };
    }
    deps.rail = locator.isRegistered<ContextRailController>() ? &locator.get<ContextRailController>() : nullptr;
    return deps;
}

} // namespace

OpenItemAction openPreviewAction(ServiceLocator& locator, OpenItemAction openDocsEditor)
{
    if (!locator.isRegistered<PreviewRemoteDatasource>())
        return {};
    ServiceLocator* l = &locator;
    // The editor action is captured by value and copied into a new bundle at each opening, so this
    // action can run any number of times.
    return [l, openDocsEditor](QWidget* context, const DriveItem& item) {
        PreviewPage::open(context, previewPageDependencies(*l, openDocsEditor), item);
    };
}

ViewerPage* openPdfReader(ServiceLocator& locator, QWidget* context, const DriveItem& item)
{
    if (!locator.isRegistered<PreviewRemoteDatasource>())
        return nullptr;
    // The empty action leaves the reader's bundle without an online editor.
    return PdfReaderPage::open(context, previewPageDependencies(locator, {}), item);
}

ViewerPage* openTextViewer(ServiceLocator& locator, QWidget* context, const DriveItem& item)
{
    if (!locator.isRegistered<PreviewRemoteDatasource>())
        return nullptr;
    return TextViewerPage::open(context, previewPageDependencies(locator, {}), item);
}

OpenItemAction openPdfReaderAction(ServiceLocator& locator)
{
    if (!locator.isRegistered<PreviewRemoteDatasource>())
        return {};
    ServiceLocator* l = &locator;
    // The returned page is dropped here; a caller that has to follow it uses openPdfReader
    // directly.
    return [l](QWidget* context, const DriveItem& item) { openPdfReader(*l, context, item); };
}

OpenItemAction openTextViewerAction(ServiceLocator& locator)
{
    if (!locator.isRegistered<PreviewRemoteDatasource>())
        return {};
    ServiceLocator* l = &locator;
    return [l](QWidget* context, const DriveItem& item) { openTextViewer(*l, context, item); };
}

OpenItemAction openInAppAction(ServiceLocator& locator, OpenItemAction openDocsEditor)
{
    OpenItemAction preview = openPreviewAction(locator, std::move(openDocsEditor));
    OpenItemAction text = openTextViewerAction(locator);
    // Both actions depend on the same registration, so this one test also covers the text viewer:
    // neither call below can meet an empty function.
    if (!preview)
        return {};
    return [preview, text](QWidget* context, const DriveItem& item) {
        if (isTextViewableItem(item))
            text(context, item);
        else
            preview(context, item);
    };
}

ItemCollaborationTabs withPreviewImage(ItemCollaborationTabs tabs, ServiceLocator& locator)
{
    if (!locator.isRegistered<PreviewRemoteDatasource>())
        return tabs;
    PreviewRemoteDatasource* previews = &locator.get<PreviewRemoteDatasource>();
    tabs.makePreviewImage = [previews](const DriveItem& item, QWidget* parent) -> QWidget* {
        return new PreviewImageView(*previews, item, PreviewSize::medium, parent);
    };
    // No editor action is given, so a preview page opened from the details has none in its bundle.
    tabs.openPreviewPage = openPreviewAction(locator);
    return tabs;
}

} // namespace korvane
