#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class QIODevice;

namespace korvane {

// Streams a file's content into the device it is given.
using PublicDownloadFill = std::function<QCoro::Task<>(QIODevice*)>;
// Stores a download under the name given and returns the full path of the stored file.
using PublicDownloadSave = std::function<QCoro::Task<QString>(QString fileName, PublicDownloadFill fill)>;

// Documents/korvane/public.
QString publicDownloadsFolder();

// The name a download is stored under inside the folder, by the rule of every name
// written here (localFileName), within 240 bytes; "fichier.bin" for ".", ".." or
// nothing, so that no name given by a link leaves the folder.
QString publicStoredFileName(const QString& name);

// The public share page's rule: trimmed, the nine reserved characters replaced.
QString publicFolderSafeFileName(const QString& name);
// The landing page's rule: the last component only, ".", ".." or nothing give
// "fichier.bin".
QString publicConsumerSafeFileName(const QString& name);

// Streams the content into a temporary file of `folder` (created when missing), then
// gives it the name, or the first free "name (n).ext" when the name is taken: an existing
// file is never overwritten, and a failed transfer leaves nothing behind.
QCoro::Task<QString> savePublicDownloadIn(QString folder, QString fileName, PublicDownloadFill fill);
QCoro::Task<QString> savePublicDownload(QString fileName, PublicDownloadFill fill);

} // namespace korvane
