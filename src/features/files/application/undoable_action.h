#pragma once

#include "features/files/application/files_browser_event.h"

#include <QMetaType>
#include <QString>

namespace korvane {

// A finished action the user may take back: sending `inverse` to the same state holder
// undoes it.
struct UndoableAction {
    QString label;
    FilesBrowserEvent inverse;

    bool operator==(const UndoableAction&) const = default;
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::UndoableAction)
