#include "features/files/domain/file_filter_engine.h"

namespace korvane {

FileFilterEngine::FileFilterEngine(QSet<FileTypeFilter> categories)
    : m_categories(std::move(categories))
{
}

bool FileFilterEngine::matches(const DriveItem& item) const
{
    if (m_categories.isEmpty())
        return true;
    for (FileTypeFilter category : m_categories) {
        if (fileTypeFilterMatches(category, item))
            return true;
    }
    return false;
}

QList<DriveItem> FileFilterEngine::apply(const QList<DriveItem>& items) const
{
    if (m_categories.isEmpty())
        return items;
    QList<DriveItem> kept;
    for (const DriveItem& item : items) {
        if (matches(item))
            kept.append(item);
    }
    return kept;
}

} // namespace korvane
