/*
 * Builds the browser header's search field and links it to the search page of the frame around it.
 * The factory is empty unless both the search holder and the history store are registered;
 * otherwise each call makes a field over the given browser, with services looked up at that
 * moment. The frame is not passed in: openSearchPageAbove finds it by walking up the parents when
 * it is called.
 */
#include "app/startup/header_search_wiring.h"

#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/search/application/search_cubit.h"
#include "features/search/data/search_history_store.h"
#include "features/search/presentation/header_search_field.h"
#include "features/search/presentation/search_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "shared_models/drive_item.h"

namespace korvane {

namespace {

void openSearchPageAbove(QWidget* context, const QString& query)
{
    for (QWidget* widget = context; widget; widget = widget->parentWidget()) {
        auto* frame = qobject_cast<RootScaffold*>(widget);
        if (!frame)
            continue;
        if (!frame->hasPage(QStringLiteral("search")))
            return;
        // Shown before the query is set, because the loop below skips search pages that are hidden
        // in the frame.
        frame->showKeyInLayout(QStringLiteral("search"));
        // An empty query opens the page and leaves the query it already has untouched.
        if (query.isEmpty())
            return;
        for (SearchPage* page : frame->findChildren<SearchPage*>()) {
            if (page->isVisibleTo(frame))
                page->setQuery(query);
        }
        return;
    }
}

} // namespace

std::function<QWidget*(FilesBrowserBloc&, QWidget*)> headerSearchFactory(
    ServiceLocator& locator, std::function<void(QWidget*, const DriveItem&)> openFile)
{
    if (!locator.isRegistered<SearchCubit>() || !locator.isRegistered<SearchHistoryStore>())
        return {};
    ServiceLocator* l = &locator;
    return [l, openFile](FilesBrowserBloc& browser, QWidget* parent) -> QWidget* {
        return new HeaderSearchField(
            HeaderSearchFieldDependencies {
                .activeDrive = l->get<ActiveDriveCubit>(),
                .browser = browser,
                .history = l->get<SearchHistoryStore>(),
                .makeSearch = [l] { return l->create<SearchCubit>(); },
                .clock = l->get<Clock>(),
                .openFile = openFile,
                .openSearchPage = &openSearchPageAbove,
            },
            parent);
    };
}

} // namespace korvane
