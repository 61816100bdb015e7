#pragma once

#include "features/files/domain/file_type_filter.h"

#include <QObject>
#include <QSet>

namespace korvane {

// The categories chosen in the sidebar, shared by the whole application. Every
// assignment notifies, even of the same members; clearing an empty choice does not.
class FileTypeFilterController : public QObject {
    Q_OBJECT
public:
    explicit FileTypeFilterController(QObject* parent = nullptr);

    const QSet<FileTypeFilter>& value() const { return m_value; }
    void setValue(QSet<FileTypeFilter> value);
    void selectOnly(FileTypeFilter filter);
    void clear();

Q_SIGNALS:
    void valueChanged();

private:
    QSet<FileTypeFilter> m_value;
};

} // namespace korvane
