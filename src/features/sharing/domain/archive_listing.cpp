#include "features/sharing/domain/archive_listing.h"

#include "features/sharing/domain/archive_listing_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

namespace korvane {

namespace {

Q_LOGGING_CATEGORY(lcArchiveListing, "korvane.sharing.archive")

struct ReaderModule {
    QMutex mutex;
    QString path;
    bool tried = false;
    ListArchiveEntryPoint entry = nullptr;
};

ReaderModule& readerModule()
{
    static ReaderModule module;
    return module;
}

// Loaded once for the rest of the run, whichever thread asks first.
ListArchiveEntryPoint loadedReader()
{
    ReaderModule& module = readerModule();
    QMutexLocker lock(&module.mutex);
    if (module.tried)
        return module.entry;
    module.tried = true;
    QString path = module.path;
    if (path.isEmpty() && QCoreApplication::instance())
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libkorvane_archive_listing.so"));
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) {
        qCWarning(lcArchiveListing) << "archive reader module missing:" << path;
        return nullptr;
    }
    QLibrary library(path);
    if (!library.load()) {
        qCWarning(lcArchiveListing) << "archive reader module not loaded:" << library.errorString();
        return nullptr;
    }
    module.entry = reinterpret_cast<ListArchiveEntryPoint>(library.resolve(kListArchiveSymbol));
    if (!module.entry)
        qCWarning(lcArchiveListing) << "archive reader module has no entry point";
    return module.entry;
}

} // namespace

void setArchiveListingModulePath(const QString& absolutePath)
{
    ReaderModule& module = readerModule();
    QMutexLocker lock(&module.mutex);
    module.path = absolutePath;
    module.tried = false;
    module.entry = nullptr;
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
    const ArchiveListingRequest request { &bytes, format, limits, stop };
    std::optional<ArchiveListing> answer;
    read(&request, &answer);
    return answer;
}

} // namespace korvane
