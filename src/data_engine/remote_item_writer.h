#pragma once

#include "data_engine/statement.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace korvane {

class DbConnection;

// What a change from the service says of an item: the values it does not give are none.
struct RemoteItemChange {
    std::optional<QString> name;
    std::optional<QString> parentId;
    std::optional<QString> kind;
    std::optional<qint64> sizeBytes;
    std::optional<QString> mimeType;
    std::optional<QString> contentHash;
    std::optional<qint64> currentVersion;
};

// One change of an item, with the sequence number of the change.
struct RemoteItemWrite {
    QString id;
    RemoteItemChange change;
    qint64 remoteSeq = 0;
};

// Writes changes from the service into drive_items with no read of the row before: a row
// that is new or plainly behind the service is written at once, any other is left for the
// caller to read first. Holds its statements for as long as it lives: one per page of
// changes, all of one drive and stamped with one time.
class RemoteItemWriter {
public:
    RemoteItemWriter(DbConnection& db, const QString& driveId, const QDateTime& now);

    // For a change that gives the item's name. Inserts the item (a folder when the change
    // gives no kind, at version 1 and size 0 when it gives none, created now), or updates
    // its row when the row has no local edits and an older sequence number (or none): the
    // values the change gives replace the row's, the others, its creation time, its trash
    // flag and its scan results stay, and the row is "synced". False, with nothing
    // written, for a row with local edits or that already holds this change or a later one.
    bool write(const QString& id, const RemoteItemChange& change, qint64 remoteSeq);

    // The same for changes that each give a name, in their order, many rows to a
    // statement. Returns how many of them, from the first, were written: all of them, or
    // those before the statement that met a row write() would have refused, whose rows
    // are undone (the caller takes the rest one by one).
    std::size_t writeAll(const std::vector<RemoteItemWrite>& writes);

    // How many statements of many rows there are: one by shape and number of rows.
    static constexpr std::size_t kBatchStatements = 16;

private:
    // Writes rows rows from begin in one statement; false, with none of them written,
    // when any was refused.
    bool writeBatch(const std::vector<RemoteItemWrite>& writes, std::size_t begin, int shape, std::size_t sizeIndex);
    Statement& batchStatement(int shape, std::size_t sizeIndex);

    DbConnection& m_db;
    // Bound once for every run; the statements' texts point into it.
    QString m_driveId;
    QDateTime m_now;
    Statement m_statement;
    // Prepared on first use, by shape (which of the kind, the size and the version the
    // changes give) and number of rows.
    std::array<std::optional<Statement>, kBatchStatements> m_batches;
};

} // namespace korvane
