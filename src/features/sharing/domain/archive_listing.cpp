/*
 * Hands an archive's bytes to a function found in a separately loaded module and returns what it
 * fills in. All calls share one module object, so its path has to be set before the first lookup.
 */
#include "features/sharing/domain/archive_listing.h"

#include "core/common/module_beside_app.h"
#include "features/sharing/domain/archive_listing_module.h"

#include <QLoggingCategory>

namespace korvane {

namespace {

Q_LOGGING_CATEGORY(lcArchiveListing, "korvane.sharing.archive")

ModuleBesideApp& readerModule()
{
    static ModuleBesideApp module(QStringLiteral("libkorvane_archive_listing.so"), kListArchiveSymbol,
        QStringLiteral("archive reader"), lcArchiveListing);
    return module;
}

ListArchiveEntryPoint loadedReader()
{
    // The cast checks nothing: the exported function must have exactly the ListArchiveEntryPoint
    // signature, so both sides change together.
    return reinterpret_cast<ListArchiveEntryPoint>(readerModule().entry());
}

} // namespace

void setArchiveListingModulePath(const QString& absolutePath)
{
    readerModule().setPath(absolutePath);
}

bool archiveListingAvailable()
{
    return loadedReader() != nullptr;
}

std::optional<ArchiveListing> listArchive(
    const QByteArray& bytes, PublicArchiveFormat format, ArchiveListingLimits limits, const std::atomic_bool* stop)
{
    const ListArchiveEntryPoint read = loadedReader();
    if (!read)
        return std::nullopt;
    // The request only points to the bytes and the stop flag, so both must stay alive until the
    // reader returns.
    const ArchiveListingRequest request { &bytes, format, limits, stop };
    std::optional<ArchiveListing> answer;
    read(&request, &answer);
    return answer;
}

} // namespace korvane
