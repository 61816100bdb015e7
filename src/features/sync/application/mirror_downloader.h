#pragma once

#include "core/common/file_hasher.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class FilesRemoteDatasource;

// Writes an item's content at a path of the sync folder without ever leaving a partial
// file there: the bytes go to a hidden file of the same folder, are checked against the
// content hash when the service gave one, and only then replace the path in one rename.
class MirrorDownloader {
public:
    // Marks the mirror's own partial files, so a later pull can clear those a crash left.
    static inline const QString partialSuffix = QStringLiteral(".korvane-part");

    enum class Stage { temporaryWritten, renamed };
    // Told of each stage reached, with the final path; the crash tests stop there.
    using StageObserver = std::function<void(Stage stage, const QString& path)>;

    explicit MirrorDownloader(FilesRemoteDatasource& remote);

    void setStageObserver(StageObserver observer) { m_observer = std::move(observer); }
    // Hashes downloaded files off the caller's thread; the pull checks local files with it.
    FileHasher& hasher() { return m_hasher; }

    static QString partialPathFor(const QString& finalPath);
    static bool isPartialName(const QString& fileName);

    // Throws the data source's failure, ContentHashMismatch, or std::runtime_error when
    // the rename fails; the final path is untouched then and no partial file is left.
    QCoro::Task<> download(QString driveId, QString itemId, QString finalPath, std::optional<QString> contentHash);

private:
    FilesRemoteDatasource& m_remote;
    StageObserver m_observer;
    FileHasher m_hasher;
};

} // namespace korvane
