/*
 * Turns names received from a link into local file names and stores downloads under them. Saving
 * streams into a temporary file in the destination folder, then renames it, so the final name
 * appears only once the content is complete. Failures are thrown as UnknownFailure, while those of
 * the fill function pass through unchanged.
 */
#include "features/sharing/application/public_download_store.h"

#include "core/common/local_file_name.h"
#include "core/common/numbered_name.h"
#include "shared_models/failure.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace korvane {

namespace {

QString replaceReservedCharacters(QString name)
{
    for (const QChar c : QStringView(u"\\/:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    return name;
}

QString lastComponent(const QString& name)
{
    // Both separators count whatever the platform, and the later one wins. With neither, both
    // searches give -1 and the whole name is kept.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

// Of the 255 bytes of a file name, what a number " (9999)" leaves.
constexpr qsizetype kMaxStoredBytes = 240;

bool isNoName(const QString& name)
{
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

QString publicDownloadsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("korvane/public"));
}

QString publicStoredFileName(const QString& name)
{
    return localFileName(name, kMaxStoredBytes, QStringLiteral("fichier.bin"));
}

QString publicFolderSafeFileName(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Separators are replaced, not cut at: "a/b.txt" becomes "a_b.txt", where
    // publicConsumerSafeFileName() gives "b.txt".
    return trimmed.isEmpty() ? QStringLiteral("fichier.bin") : replaceReservedCharacters(trimmed);
}

QString publicConsumerSafeFileName(const QString& name)
{
    // The cut comes before the replacement, which would otherwise hide the separators:
    // "docs/plan?.pdf" gives "plan_.pdf". A name ending in a separator leaves nothing and takes
    // the default.
    const QString last = lastComponent(name.trimmed());
    if (isNoName(last))
        return QStringLiteral("fichier.bin");
    const QString safe = replaceReservedCharacters(last);
    return safe.isEmpty() ? QStringLiteral("fichier.bin") : safe;
}

QCoro::Task<QString> savePublicDownloadIn(QString folder, QString fileName, PublicDownloadFill fill)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw UnknownFailure(QStringLiteral("Impossible de créer le dossier de téléchargement."));
    const QString stored = publicStoredFileName(fileName);
    // Created in the destination folder so that the rename stays on one volume. It removes itself
    // if anything below throws.
    QTemporaryFile temporary(dir.filePath(QStringLiteral(".korvane-XXXXXX.part")));
    if (!temporary.open())
        throw UnknownFailure(QStringLiteral("Impossible d'écrire le fichier téléchargé."));
    co_await fill(&temporary);
    // Writes are buffered, so an error such as a full disk may only show here.
    if (!temporary.flush())
        throw UnknownFailure(QStringLiteral("Impossible d'écrire le fichier téléchargé."));
    temporary.close();
    // rename() never replaces an existing file, so a name taken meanwhile moves us on.
    for (int n = 0; n < 10000; ++n) {
        // Tries the plain name, then numbers 1 to 9999. The longest suffix takes 7 bytes, so 240
        // bytes of name become at most 247.
        const QString target = dir.filePath(n == 0 ? stored : numberedName(stored, n));
        if (QFile::exists(target))
            continue;
        if (temporary.rename(target)) {
            // After the rename this object refers to the final file, and its destructor would
            // delete it without this.
            temporary.setAutoRemove(false);
            co_return target;
        }
    }
    throw UnknownFailure(QStringLiteral("Impossible d'écrire le fichier téléchargé."));
}

QCoro::Task<QString> savePublicDownload(QString fileName, PublicDownloadFill fill)
{
    return savePublicDownloadIn(publicDownloadsFolder(), std::move(fileName), std::move(fill));
}

} // namespace korvane
