#pragma once

#include "core/intents/shell_action.h"

#include <QList>
#include <QString>

namespace korvane {

struct ContextMenuVerb {
    ShellAction action;
    QString label;
};

// The eleven verbs of the "Korvane" context menu, in menu order, with their labels; every
// file manager the menu is written for shows the same verbs under the same labels.
const QList<ContextMenuVerb>& contextMenuVerbs();

} // namespace korvane
