#include "features/sync/application/mirror_state.h"

#include <QFileInfo>

namespace korvane {

std::optional<QString> MirrorState::fileOf(const QString& itemId) const
{
    for (const auto& [path, mapped] : mapping.entries()) {
        if (mapped == itemId && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> MirrorState::existingPathOf(const QString& itemId) const
{
    for (const auto& [path, mapped] : mapping.entries()) {
        const QFileInfo info(path);
        if (mapped == itemId && (info.isFile() || info.isDir()) && !info.isSymLink())
            return path;
    }
    return std::nullopt;
}

} // namespace korvane
