#pragma once

#include "features/upload/data/block_scanner.h"
#include "features/upload/data/file_fingerprint.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <vector>

namespace korvane {

// A file cut into hashed blocks, and the version of the file they were read from.
struct PreparedFile {
    FileFingerprint fingerprint;
    std::vector<PreparedBlock> blocks; // in file order; none for an empty file
};

// Both read the file with blocking calls: run them on a worker thread. They throw
// LocalFileError when the file cannot be read, FileChangedError when it is not the same
// version from start to end, UploadCanceledError once cancelled is set.

// Reads the file once, cutting and hashing as it goes.
PreparedFile prepareFileBlocks(const QString& path, const std::atomic<bool>& cancelled);

// The bytes of one prepared block, read again and checked against its checksum, so that
// what is sent is exactly what was hashed.
QByteArray readVerifiedBlock(const QString& path, const PreparedBlock& block, const FileFingerprint& fingerprint,
    const std::atomic<bool>& cancelled);

} // namespace korvane
