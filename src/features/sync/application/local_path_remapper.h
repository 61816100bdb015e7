#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace korvane {

class PathRules;
struct LocalChange;
struct MirrorState;

// Keeps the mirror's records of paths in step with the folder renames and moves sent to
// the service, and follows the changes that still name a folder's old place to its new.
class LocalPathRemapper {
public:
    LocalPathRemapper(MirrorState& state, const PathRules& rules);

    // A folder moved: what is mapped and known below it moves with it, and the move is
    // remembered for the removals still naming the old place. Returns the old and new
    // prefixes (the paths with a separator after them).
    std::pair<QString, QString> remapSubtree(const QString& oldPath, const QString& newPath);
    // What the mirror knows of the bytes at the path (and below it) goes to the new path.
    void moveKnownContent(const QString& oldPath, const QString& newPath);
    // A removal naming an unmapped path below a folder moved since is taken to the
    // folder's new place, when something is mapped there and nothing stands there.
    void followFolderMoves(LocalChange& removed) const;
    void clear() { m_folderMoves.clear(); }

private:
    MirrorState& m_state;
    const PathRules& m_rules;
    // Folder renames and moves sent, as old and new path prefixes, oldest first.
    static constexpr qsizetype maxFolderMovesKept = 64;
    QList<std::pair<QString, QString>> m_folderMoves;
};

} // namespace korvane
