/*
 * Describes the database as macro lists that produce nothing until another macro is passed in.
 * KORVANE_DB_TABLES(T) applies T to each table, and T reaches that table's columns and key by
 * pasting the declaration name onto KORVANE_DB_COLUMNS_ and KORVANE_DB_KEY_, so the three names
 * must agree. Column order is significant: rows are read by position, and hashes, JSON and CREATE
 * statements follow it. The key macros repeat SQL names as plain strings, which the compiler does
 * not check against the column list.
 */
#pragma once

// The thirteen tables of the local database, declared once. Everything else about a
// table (row type, partial-row type, column list, CREATE statement, JSON and text
// forms, integrity check) is derived from these lines by table_types.h.
//
// Tables, in creation order:
//   T(Declaration, RowType, CompanionType, "sql_name", getter, sinceVersion, RowidSlot)
// Columns of each table, in declared order:
//   X(Type, field, "sql_name", Mode, defaultSql)
// Type: Text | Integer | Boolean | DateTime. Mode: Required | Defaulted | Nullable |
// AutoKey. defaultSql is an SQL literal or nullptr.

#define KORVANE_DB_TABLES(T)                                                                                           \
    T(DriveItems, DriveItemRow, DriveItemsCompanion, "drive_items", driveItems, 1, WithRowid)                          \
    T(SyncStates, SyncState, SyncStatesCompanion, "sync_states", syncStates, 1, WithRowid)                             \
    T(SyncJournal, SyncJournalData, SyncJournalCompanion, "sync_journal", syncJournal, 1, NoRowid)                     \
    T(RemoteSnapshots, RemoteSnapshotRow, RemoteSnapshotsCompanion, "remote_snapshots", remoteSnapshots, 2, WithRowid) \
    T(ConflictRecords, ConflictRow, ConflictRecordsCompanion, "conflict_records", conflictRecords, 2, NoRowid)         \
    T(UploadQueue, UploadTaskRow, UploadQueueCompanion, "upload_queue", uploadQueue, 2, WithRowid)                     \
    T(DownloadQueue, DownloadTaskRow, DownloadQueueCompanion, "download_queue", downloadQueue, 2, WithRowid)           \
    T(UploadSessionsLocal, UploadSessionRow, UploadSessionsLocalCompanion, "upload_sessions_local",                    \
        uploadSessionsLocal, 2, WithRowid)                                                                             \
    T(DownloadSessionsLocal, DownloadSessionRow, DownloadSessionsLocalCompanion, "download_sessions_local",            \
        downloadSessionsLocal, 2, WithRowid)                                                                           \
    T(CachedFiles, CachedFileRow, CachedFilesCompanion, "cached_files", cachedFiles, 2, WithRowid)                     \
    T(PinnedItems, PinnedItemRow, PinnedItemsCompanion, "pinned_items", pinnedItems, 3, WithRowid)                     \
    T(HydrationStates, HydrationStateRow, HydrationStatesCompanion, "hydration_states", hydrationStates, 4, WithRowid) \
    T(LocalMirrorJournal, LocalMirrorRow, LocalMirrorJournalCompanion, "local_mirror_journal", localMirrorJournal, 5,  \
        WithRowid)

// The insert form asks for id, driveId, name, kind, createdAt and updatedAt, and leaves the rest
// to defaults or NULL. Since reading is positional, moving a line here also moves the index its
// field is read from: sizeBytes is read from index 5, isTrashed from 16.
#define KORVANE_DB_COLUMNS_DriveItems(X)                                                                               \
    X(Text, id, "id", Required, nullptr)                                                                               \
    X(Text, driveId, "drive_id", Required, nullptr)                                                                    \
    X(Text, parentId, "parent_id", Nullable, nullptr)                                                                  \
    X(Text, name, "name", Required, nullptr)                                                                           \
    X(Text, kind, "kind", Required, nullptr)                                                                           \
    X(Integer, sizeBytes, "size_bytes", Defaulted, "0")                                                                \
    X(Text, mimeType, "mime_type", Nullable, nullptr)                                                                  \
    X(Text, contentHash, "content_hash", Nullable, nullptr)                                                            \
    X(Integer, currentVersion, "current_version", Defaulted, "1")                                                      \
    X(Text, scanStatus, "scan_status", Nullable, nullptr)                                                              \
    X(Text, dlpStatus, "dlp_status", Nullable, nullptr)                                                                \
    X(DateTime, createdAt, "created_at", Required, nullptr)                                                            \
    X(DateTime, updatedAt, "updated_at", Required, nullptr)                                                            \
    X(Integer, remoteSeq, "remote_seq", Nullable, nullptr)                                                             \
    X(Text, syncStatus, "sync_status", Defaulted, "'synced'")                                                          \
    X(Boolean, localDirty, "local_dirty", Defaulted, "0")                                                              \
    X(Boolean, isTrashed, "is_trashed", Defaulted, "0")
// Becomes the table constraint PRIMARY KEY ("id"). SQLite allows NULL in a non-integer primary key
// unless the column forbids it, so the key column should stay Required.
#define KORVANE_DB_KEY_DriveItems "id"

// The inner quotes in 'init' belong to the SQL literal. That default acts only when an INSERT
// omits the column: a SyncState created in C++ starts with an empty phase, and its toColumns()
// includes that empty text. The insert form needs nothing but driveId.
#define KORVANE_DB_COLUMNS_SyncStates(X)                                                                               \
    X(Text, driveId, "drive_id", Required, nullptr)                                                                    \
    X(Integer, deltaCursor, "delta_cursor", Defaulted, "0")                                                            \
    X(Boolean, snapshotComplete, "snapshot_complete", Defaulted, "0")                                                  \
    X(DateTime, lastSyncAt, "last_sync_at", Nullable, nullptr)                                                         \
    X(Text, phase, "phase", Defaulted, "'init'")
// Keyed by drive, so there is at most one state row for each drive_id.
#define KORVANE_DB_KEY_SyncStates "drive_id"

// seq is assigned by SQLite when the insert leaves it out, which the companion's insert() does. In
// SyncJournalData it is a plain qint64 that starts at 0 and is always part of toColumns().
// AUTOINCREMENT also keeps SQLite from reusing the number of a deleted row, so later entries get
// higher numbers.
#define KORVANE_DB_COLUMNS_SyncJournal(X)                                                                              \
    X(Integer, seq, "seq", AutoKey, nullptr)                                                                           \
    X(Text, opId, "op_id", Required, nullptr)                                                                          \
    X(Text, driveId, "drive_id", Required, nullptr)                                                                    \
    X(Text, itemId, "item_id", Nullable, nullptr)                                                                      \
    X(Text, opType, "op_type", Required, nullptr)                                                                      \
    X(Text, payload, "payload", Defaulted, "'{}'")                                                                     \
    X(Text, state, "state", Defaulted, "'pending'")                                                                    \
    X(Integer, attempts, "attempts", Defaulted, "0")                                                                   \
    X(DateTime, createdAt, "created_at", Required, nullptr)                                                            \
    X(Text, lastError, "last_error", Nullable, nullptr)                                                                \
    X(DateTime, nextTryAt, "next_try_at", Nullable, nullptr)
// The key is already declared on the seq column, so createSql() adds no constraint from this. The
// schema still records it in primaryKey.
#define KORVANE_DB_KEY_SyncJournal "seq"

// Only itemId and observedAt are required. The four nullable columns become optionals: when null
// they are missing from toColumns() but appear as null in toJson().
#define KORVANE_DB_COLUMNS_RemoteSnapshots(X)                                                                          \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, remoteEtag, "remote_etag", Nullable, nullptr)                                                              \
    X(Integer, remoteSeq, "remote_seq", Nullable, nullptr)                                                             \
    X(Text, remoteParentId, "remote_parent_id", Nullable, nullptr)                                                     \
    X(Text, remoteName, "remote_name", Nullable, nullptr)                                                              \
    X(DateTime, observedAt, "observed_at", Required, nullptr)
// One snapshot per item: a second plain INSERT with the same item_id violates the key, so a newer
// observation has to replace or update the row.
#define KORVANE_DB_KEY_RemoteSnapshots "item_id"

// An item may have several conflicts, as item_id is not unique here. localJournalSeq is a plain
// number without a foreign key, so the database does not check that a journal entry with that seq
// exists. A null resolvedAt is left out of toColumns(), while resolution falls back to 'pending'
// on insert.
#define KORVANE_DB_COLUMNS_ConflictRecords(X)                                                                          \
    X(Integer, id, "id", AutoKey, nullptr)                                                                             \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, kind, "kind", Required, nullptr)                                                                           \
    X(Integer, localJournalSeq, "local_journal_seq", Nullable, nullptr)                                                \
    X(Integer, remoteSeq, "remote_seq", Nullable, nullptr)                                                             \
    X(Text, resolution, "resolution", Defaulted, "'pending'")                                                          \
    X(DateTime, createdAt, "created_at", Required, nullptr)                                                            \
    X(DateTime, resolvedAt, "resolved_at", Nullable, nullptr)
// As with SyncJournal, this goes with the AutoKey mode of id and the NoRowid flag in the table
// list. With WithRowid, createSql() would emit a second PRIMARY KEY, which SQLite rejects.
#define KORVANE_DB_KEY_ConflictRecords "id"

// parent_id is NOT NULL here, unlike in DriveItems, so the field is a plain QString and the insert
// form demands it. The state, the priority and the counters may be omitted, giving 'queued' and
// zeros. onConflict stands after createdAt and is read from index 14, the last one.
#define KORVANE_DB_COLUMNS_UploadQueue(X)                                                                              \
    X(Text, id, "id", Required, nullptr)                                                                               \
    X(Text, driveId, "drive_id", Required, nullptr)                                                                    \
    X(Text, parentId, "parent_id", Required, nullptr)                                                                  \
    X(Text, fileName, "file_name", Required, nullptr)                                                                  \
    X(Text, localPath, "local_path", Required, nullptr)                                                                \
    X(Integer, totalBytes, "total_bytes", Defaulted, "0")                                                              \
    X(Integer, transferredBytes, "transferred_bytes", Defaulted, "0")                                                  \
    X(Text, state, "state", Defaulted, "'queued'")                                                                     \
    X(Integer, priority, "priority", Defaulted, "0")                                                                   \
    X(Integer, attempts, "attempts", Defaulted, "0")                                                                   \
    X(Text, sessionId, "session_id", Nullable, nullptr)                                                                \
    X(Text, opId, "op_id", Nullable, nullptr)                                                                          \
    X(Text, lastError, "last_error", Nullable, nullptr)                                                                \
    X(DateTime, createdAt, "created_at", Required, nullptr)                                                            \
    X(Text, onConflict, "on_conflict", Nullable, nullptr)
// The text id identifies the task, not the file, so the same local_path may appear in several
// rows.
#define KORVANE_DB_KEY_UploadQueue "id"

// A row needs id, driveId, itemId, fileName, targetPath and createdAt, and the remaining columns
// have defaults or may be null. The total starts at 0 when it is not given, so a 0 there does not
// by itself tell an empty file from an unset size.
#define KORVANE_DB_COLUMNS_DownloadQueue(X)                                                                            \
    X(Text, id, "id", Required, nullptr)                                                                               \
    X(Text, driveId, "drive_id", Required, nullptr)                                                                    \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, fileName, "file_name", Required, nullptr)                                                                  \
    X(Text, targetPath, "target_path", Required, nullptr)                                                              \
    X(Integer, totalBytes, "total_bytes", Defaulted, "0")                                                              \
    X(Integer, transferredBytes, "transferred_bytes", Defaulted, "0")                                                  \
    X(Text, state, "state", Defaulted, "'queued'")                                                                     \
    X(Text, etag, "etag", Nullable, nullptr)                                                                           \
    X(Integer, attempts, "attempts", Defaulted, "0")                                                                   \
    X(Text, lastError, "last_error", Nullable, nullptr)                                                                \
    X(DateTime, createdAt, "created_at", Required, nullptr)
// Since item_id is not the key, the table accepts more than one download of the same item under
// different ids.
#define KORVANE_DB_KEY_DownloadQueue "id"

// expiresAt is optional. When set, it is stored in seconds but written to JSON in milliseconds: a
// stored 1700000000 corresponds to 1700000000000 in toJson(). The byte counts are plain integers
// and are the same in both forms.
#define KORVANE_DB_COLUMNS_UploadSessionsLocal(X)                                                                      \
    X(Text, sessionId, "session_id", Required, nullptr)                                                                \
    X(Text, uploadId, "upload_id", Required, nullptr)                                                                  \
    X(Integer, receivedBytes, "received_bytes", Defaulted, "0")                                                        \
    X(Integer, chunkSize, "chunk_size", Defaulted, "0")                                                                \
    X(DateTime, expiresAt, "expires_at", Nullable, nullptr)                                                            \
    X(Text, status, "status", Defaulted, "'open'")
// The key is session_id alone; upload_id must be present but is not required to be unique.
#define KORVANE_DB_KEY_UploadSessionsLocal "session_id"

// tmpPath is required although it comes last, so the insert form has just two members, itemId and
// tmpPath. The mode, not the position, decides what an insert must supply.
#define KORVANE_DB_COLUMNS_DownloadSessionsLocal(X)                                                                    \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, etag, "etag", Nullable, nullptr)                                                                           \
    X(Integer, bytesDone, "bytes_done", Defaulted, "0")                                                                \
    X(Integer, totalBytes, "total_bytes", Defaulted, "0")                                                              \
    X(Text, tmpPath, "tmp_path", Required, nullptr)
// Allows one download session per item, in contrast to DownloadQueue, where an item can occur
// repeatedly.
#define KORVANE_DB_KEY_DownloadSessionsLocal "item_id"

// Both flags are INTEGER columns limited to 0 and 1 by a CHECK, and both default to 0.
// lastAccessAt is required, so each insert has to give a time, and in the row it is a plain
// QDateTime that starts out invalid.
#define KORVANE_DB_COLUMNS_CachedFiles(X)                                                                              \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, path, "path", Required, nullptr)                                                                           \
    X(Integer, size, "size", Defaulted, "0")                                                                           \
    X(Text, contentHash, "content_hash", Nullable, nullptr)                                                            \
    X(Boolean, pinned, "pinned", Defaulted, "0")                                                                       \
    X(Boolean, encrypted, "encrypted", Defaulted, "0")                                                                 \
    X(DateTime, lastAccessAt, "last_access_at", Required, nullptr)
// One cached file per item. path carries no uniqueness rule, so the database does not stop two
// items from naming the same path.
#define KORVANE_DB_KEY_CachedFiles "item_id"

// Rows are read as itemId, driveId, isFolder, pinnedAt from indexes 0 to 3. isFolder is the only
// column the insert form leaves out, and it then defaults to 0.
#define KORVANE_DB_COLUMNS_PinnedItems(X)                                                                              \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, driveId, "drive_id", Required, nullptr)                                                                    \
    X(Boolean, isFolder, "is_folder", Defaulted, "0")                                                                  \
    X(DateTime, pinnedAt, "pinned_at", Required, nullptr)
// drive_id is not part of the key, so an item_id can be pinned only once, whatever drive is given
// with it.
#define KORVANE_DB_KEY_PinnedItems "item_id"

// An insert with only itemId yields the state 'placeholder', 0 local bytes and a null cache path.
// lastAccessAt is nullable here but required in CachedFiles, so code that moves the value between
// the two rows has to deal with the null case.
#define KORVANE_DB_COLUMNS_HydrationStates(X)                                                                          \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, state, "state", Defaulted, "'placeholder'")                                                                \
    X(Text, cachePath, "cache_path", Nullable, nullptr)                                                                \
    X(Integer, bytesLocal, "bytes_local", Defaulted, "0")                                                              \
    X(DateTime, lastAccessAt, "last_access_at", Nullable, nullptr)
// One state per item, so a change of state updates the existing row instead of adding another.
#define KORVANE_DB_KEY_HydrationStates "item_id"

// localMtimeMs is declared Integer, so its number is stored unchanged; a DateTime column would be
// cut to whole seconds. baselineVerified defaults to 1 in SQL, yet the field of a fresh
// LocalMirrorRow is false, so inserting from a row and inserting through the companion's insert()
// give different values unless the field is set.
#define KORVANE_DB_COLUMNS_LocalMirrorJournal(X)                                                                       \
    X(Text, driveId, "drive_id", Required, nullptr)                                                                    \
    X(Text, localPath, "local_path", Required, nullptr)                                                                \
    X(Text, itemId, "item_id", Required, nullptr)                                                                      \
    X(Text, itemType, "item_type", Defaulted, "'file'")                                                                \
    X(Integer, localSize, "local_size", Defaulted, "0")                                                                \
    X(Integer, localMtimeMs, "local_mtime_ms", Defaulted, "0")                                                         \
    X(Text, serverContentHash, "server_content_hash", Nullable, nullptr)                                               \
    X(Boolean, baselineVerified, "baseline_verified", Defaulted, "1")                                                  \
    X(DateTime, lastSyncAt, "last_sync_at", Required, nullptr)
// Two strings make a composite key, which createSql() renders as PRIMARY KEY ("drive_id",
// "local_path"). The same path may occur under two drives, and only a match on both columns is a
// duplicate. item_id stays outside the key, so one item may have several paths.
#define KORVANE_DB_KEY_LocalMirrorJournal "drive_id", "local_path"
