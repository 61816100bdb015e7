#pragma once

#include "core/common/state_holder.h"
#include "features/files/application/files_sort_state.h"

#include <QString>

namespace korvane {

class Preferences;

// The sort order of the file browser, one for the whole application, read from and
// written to the preferences "files.sort.field" and "files.sort.direction".
class FilesSortCubit : public StateHolder<FilesSortState> {
    Q_OBJECT
public:
    static inline const QString kFieldKey = QStringLiteral("files.sort.field");
    static inline const QString kDirectionKey = QStringLiteral("files.sort.direction");

    explicit FilesSortCubit(Preferences& preferences, QObject* parent = nullptr);

    // The active field flips between ascending and descending; another field starts
    // ascending. The order changes even when the preferences cannot be saved.
    void setField(SortField field);

private:
    Preferences& m_preferences;
};

} // namespace korvane
