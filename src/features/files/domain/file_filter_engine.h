#pragma once

#include "features/files/domain/file_type_filter.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QSet>

namespace korvane {

// The type filter applied to a folder's items: the categories chosen in the sidebar.
// With no category chosen it keeps every item, folders included; with any, only the
// files of at least one chosen category.
class FileFilterEngine {
public:
    FileFilterEngine() = default;
    explicit FileFilterEngine(QSet<FileTypeFilter> categories);

    bool isEmpty() const { return m_categories.isEmpty(); }
    const QSet<FileTypeFilter>& categories() const { return m_categories; }
    bool matches(const DriveItem& item) const;
    // The items that match, in their order.
    QList<DriveItem> apply(const QList<DriveItem>& items) const;

    bool operator==(const FileFilterEngine&) const = default;

private:
    QSet<FileTypeFilter> m_categories;
};

} // namespace korvane
