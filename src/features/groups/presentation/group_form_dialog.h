#pragma once

#include "features/groups/domain/org_group.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace korvane {

struct GroupFormResult {
    QString name; // trimmed, 1 to 255 UTF-16 code units
    std::optional<QString> description; // trimmed; absent when empty
};

// Asks for a group's name and description, empty for a new group or from `initial`.
class GroupFormDialog {
public:
    static constexpr int kMaxNameLength = 255;

    // Nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<GroupFormResult>> show(QWidget* context, std::optional<OrgGroup> initial);
};

} // namespace korvane
