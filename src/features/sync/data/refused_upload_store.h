#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace korvane {

// New files of a drive's sync folder that the service refused as they stand (their
// name, their size, the data-loss rules), kept in one small file per drive beside the
// mapping files: a restart would otherwise send each of them once more, to be refused
// again. A file written again or renamed since no longer matches what was refused.
class RefusedUploadStore {
public:
    static inline const QString filePrefix = QStringLiteral("sync_refused_");
    static inline const QString fileSuffix = QStringLiteral(".json");

    struct Entry {
        QString reason;
        // Size and modification time in milliseconds of the file the service refused.
        qint64 size = 0;
        qint64 modifiedMs = 0;

        bool operator==(const Entry&) const = default;
    };
    // Local path to what was refused there.
    using Entries = QHash<QString, Entry>;

    explicit RefusedUploadStore(QString directory);

    // Nothing refused when the file is absent, unreadable or of another drive; entries
    // that are not whole are left out.
    Entries load(const QString& driveId) const;
    // No entry removes the file. False when it could not be written.
    bool save(const QString& driveId, const Entries& entries) const;

private:
    // None for a drive id that cannot be part of a file name.
    std::optional<QString> filePath(const QString& driveId) const;

    QString m_directory;
};

} // namespace korvane
