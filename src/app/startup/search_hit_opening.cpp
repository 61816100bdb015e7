/*
 * Builds the task that opens a search hit. The file kind picks the docs editor or a built-in
 * viewer, and whatever those do not take falls through to the local application. Services are
 * looked up in the locator at each opening, so the locator must outlive the task.
 */
#include "app/startup/search_hit_opening.h"

#include "app/locator/file_opener_factory.h"
#include "app/startup/docs_editor_actions.h"
#include "app/startup/preview_actions.h"
#include "core/common/until_destroyed.h"
#include "core/locator/service_locator.h"
#include "features/collaboration/application/file_open_kind.h"
#include "features/docs/presentation/docs_editor_entry.h"
#include "features/files/data/preview_remote_datasource.h"
#include "features/opener/application/file_opener.h"
#include "features/opener/application/opener_downloads.h"
#include "features/opener/presentation/file_open_starter.h"
#include "features/preview/presentation/viewer_page.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace korvane {

namespace {

QCoro::Task<> openSearchHit(ServiceLocator* l, QPointer<QWidget> context, DriveItem item)
{
    const FileOpenKind kind = fileOpenKindOf(item.name, item.mimeType, item.size);
    // Without editor services an office document is not dropped: it leaves this branch and reaches
    // the local opener below.
    if (kind == FileOpenKind::docsEditor) {
        if (std::optional<DocsEditorServices> services = docsEditorServices(*l)) {
            co_await openDocsEditorResolvingLevel(context, std::move(*services), std::move(item));
            co_return;
        }
    } else if (kind == FileOpenKind::pdfReader || kind == FileOpenKind::textViewer) {
        // The item is not moved here, because a null page sends it on to the local opener.
        const QPointer<ViewerPage> page = kind == FileOpenKind::pdfReader ? openPdfReader(*l, context, item)
                                                                          : openTextViewer(*l, context, item);
        if (page) {
            // The page goes once closed, or with its window.
            co_await untilDestroyed(page.data());
            co_return;
        }
    }
    if (l->isRegistered<OpenerDownloads>()) {
        std::shared_ptr<FileOpener> opener = locator::makeFileOpener(*l);
        co_await openFileWithFeedback(std::move(opener), context, std::move(item));
    }
}

} // namespace

SearchHitOpenTask searchHitOpenTask(ServiceLocator& locator)
{
    // One service is enough for a task. With only the docs editor registered, a PDF whose reader
    // gives no page ends without opening anything.
    if (!locator.isRegistered<OpenerDownloads>() && !locator.isRegistered<PreviewRemoteDatasource>()
        && !docsEditorServices(locator))
        return {};
    ServiceLocator* l = &locator;
    // A plain lambda calling a coroutine: pointer and item travel as by-value parameters, so they
    // live in the coroutine's frame even if the std::function is destroyed while it is suspended.
    return [l](QWidget* context, DriveItem item) { return openSearchHit(l, QPointer<QWidget>(context), std::move(item)); };
}

} // namespace korvane
