#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class EchoSet;
class FileHasher;
class PathRules;

// Keeps one side of a content conflict beside the file as a conflict copy: the local
// bytes moved aside, or the service's replaced version written there. A copy that holds
// the same bytes as one kept before is not made twice.
class LocalConflictCopies {
public:
    struct Context {
        EchoSet& echo;
        const PathRules& rules;
        FileHasher& hasher;
        std::function<bool(const QString& path)> insideSyncFolder;
        // The copy now lies at the path, to be sent to the service as a new file.
        std::function<void(const QString& path)> keptAside;
    };
    // Whether the mirror still wants the copy; asked after every step that waits.
    using StillWanted = std::function<bool()>;

    explicit LocalConflictCopies(Context context);

    // Moves the local file aside; false when it stays where it is.
    QCoro::Task<bool> keepLocal(QString localPath, StillWanted stillWanted);
    // Places the version file, of the given hash, beside the local file.
    QCoro::Task<bool> keepReplaced(QString localPath, QString versionFile, QString sha256, StillWanted stillWanted);

private:
    // Where bytes of this hash go beside the file: nowhere when the name is taken by
    // other bytes or leaves the sync folder; already there when the same bytes were kept
    // aside before.
    struct Spot {
        std::optional<QString> path;
        bool alreadyKept = false;
    };
    QCoro::Task<Spot> spotFor(QString localPath, QString sha256);

    Context m_context;
};

} // namespace korvane
