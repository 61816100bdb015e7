/*
 * Reads a local file twice for a block upload: once to cut and hash it, then block by block to get
 * the bytes to send. The fingerprint taken before the first read ties the two together: each later
 * read compares the file with it, then checks the block's own checksum. A mismatch ends in
 * FileChangedError, so blocks of two versions are not mixed.
 */
#include "features/upload/data/block_preparation.h"

#include "features/upload/data/block_checksum.h"
#include "features/upload/domain/file_changed_error.h"
#include "features/upload/domain/local_file_error.h"
#include "features/upload/domain/upload_canceled_error.h"

#include <QFile>

namespace korvane {

namespace {

FileFingerprint requireFingerprint(const QString& path)
{
    const std::optional<FileFingerprint> fingerprint = FileFingerprint::of(path);
    if (!fingerprint)
        throw LocalFileError(path, QStringLiteral("fichier introuvable"));
    return *fingerprint;
}

void openForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw LocalFileError(file.fileName(), file.errorString());
}

} // namespace

PreparedFile prepareFileBlocks(const QString& path, const std::atomic<bool>& cancelled)
{
    // Taken before the file is opened, so a change during the read shows in the comparison at the
    // end.
    const FileFingerprint before = requireFingerprint(path);
    QFile file(path);
    openForReading(file);
    BlockScanner scanner;
    for (;;) {
        // Looked at before each read, so a cancellation waits for one read at most.
        if (cancelled.load())
            throw UploadCanceledError();
        const qint64 read = file.read(scanner.room(), qint64(BlockScanner::kReadSize));
        if (read < 0)
            throw LocalFileError(path, file.errorString());
        if (read == 0)
            break;
        scanner.commit(std::size_t(read));
        // Stops at once; a file that keeps growing might otherwise never reach its end.
        if (scanner.bytesSeen() > before.size)
            throw FileChangedError(); // it grows while it is read
    }
    // Closes the last block, which no cut point ended; an empty file adds none.
    scanner.finish();
    if (scanner.bytesSeen() != before.size || FileFingerprint::of(path) != before)
        throw FileChangedError();
    return PreparedFile { before, scanner.takeBlocks() };
}

QByteArray readVerifiedBlock(const QString& path, const PreparedBlock& block, const FileFingerprint& fingerprint,
    const std::atomic<bool>& cancelled)
{
    if (cancelled.load())
        throw UploadCanceledError();
    // Done before the block is read, so a file known to have changed costs no further reading.
    if (FileFingerprint::of(path) != fingerprint)
        throw FileChangedError();
    QFile file(path);
    openForReading(file);
    QByteArray bytes(block.length, Qt::Uninitialized);
    if (!file.seek(block.offset))
        throw FileChangedError();
    qint64 got = 0;
    // A read may return fewer bytes than asked, so it is repeated until the uninitialized buffer
    // is full.
    while (got < block.length) {
        const qint64 read = file.read(bytes.data() + got, block.length - got);
        if (read < 0)
            throw LocalFileError(path, file.errorString());
        if (read == 0)
            throw FileChangedError(); // shorter than when it was cut
        got += read;
    }
    // Hashed once, when the file was cut: the bytes read again are checked against the
    // checksum taken from the same bytes as that hash.
    if (BlockChecksum::of(bytes.constData(), std::size_t(bytes.size())) != block.checksum)
        throw FileChangedError();
    return bytes;
}

} // namespace korvane
