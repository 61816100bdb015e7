#pragma once

#include "sync/fake_mirror_tree.h"

namespace korvane::test {

// The tree the mirror crash helper and the crash test both serve: three folders of ten
// files and one file whose path the user already holds with other bytes.
inline void buildCrashTree(FakeMirrorTree& tree)
{
    for (int folder = 0; folder < 3; ++folder) {
        const QString folderId = QStringLiteral("f%1").arg(folder);
        tree.addFolder(folderId, tree.rootId(), QStringLiteral("Dossier %1").arg(folder));
        for (int file = 0; file < 10; ++file) {
            tree.addFile(QStringLiteral("i%1-%2").arg(folder).arg(file), folderId,
                QStringLiteral("fichier %1.bin").arg(file), QByteArray(1000 + 100 * file, char('a' + folder)));
        }
    }
    tree.addFile(QStringLiteral("mine"), tree.rootId(), QStringLiteral("mine.txt"), "server version");
}

} // namespace korvane::test
