#include "services/explorer/registry_path.h"

#include "platform_adapter/path_rules.h"

namespace korvane {

std::optional<QString> registryPath(const QString& path)
{
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    const PathRules& windows = PathRules::windows();
    const QString normalized = windows.normalize(path);
    // "C:\x", "\\server\share\x", and "\x" for a folder of this machine ("/home/x").
    const bool rooted = windows.isAbsolute(normalized) || windows.root(normalized) == QLatin1String("\\");
    if (!rooted)
        return std::nullopt;
    return normalized;
}

} // namespace korvane
