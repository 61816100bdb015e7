#pragma once

#include "features/sharing/application/public_download_store.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace korvane {

class Clock;
class PublicConsumerRemoteDatasource;
class PublicThumbnailCache;

// What the public-link pages work with; everything outlives the pages.
struct PublicPagesContext {
    PublicConsumerRemoteDatasource* datasource = nullptr;
    const Clock* clock = nullptr;
    // The application's one cache of pictures for folder thumbnails; none, no pictures.
    PublicThumbnailCache* thumbnails = nullptr;
    // Where downloads are stored (savePublicDownload in the application).
    PublicDownloadSave save;
    // The router's navigation ("Se connecter" goes to "/login").
    std::function<void(const QString&)> go;
    // The product website "Obtenir Korvane" opens; only an https address is opened.
    QUrl productWebsite;
};

// Whether the address may be opened in the browser: https with a host, nothing else.
bool isOpenableProductWebsite(const QUrl& url);

} // namespace korvane
