#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace korvane {

// Runs a preference write from a control. A refused write is logged and the page is
// redrawn from the holders, so the control shows the stored value again.
void writePreference(const QString& what, const std::function<void()>& write, const std::function<void()>& redraw);

} // namespace korvane
