/*
 * Builds the context of the public-link pages from the app's services, the saving of downloads
 * included. The link datasource and the clock are both required, so a missing one gives nullopt,
 * while thumbnails and the website go through unchecked.
 */
#include "app/root/public_link_pages.h"

#include "app/root/korvane_app_dependencies.h"
#include "features/sharing/application/public_download_store.h"

namespace korvane {

std::optional<PublicPagesContext> publicPagesContext(
    const KorvaneAppDependencies& dependencies, const std::function<void(const QString&)>& go)
{
    if (!dependencies.publicLinks || !dependencies.clock)
        return std::nullopt;
    return PublicPagesContext { .datasource = dependencies.publicLinks,
        .clock = dependencies.clock,
        .thumbnails = dependencies.publicThumbnails,
        .save = [](QString name, PublicDownloadFill fill) { return savePublicDownload(std::move(name), std::move(fill)); },
        .go = go,
        .productWebsite = dependencies.productWebsite };
}

} // namespace korvane
