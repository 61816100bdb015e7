#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace korvane {

// Builds one region of a screen. When building throws or yields nothing, the error is
// reported (see reportUncaughtError) and a FriendlyErrorWidget takes the region's place,
// so the rest of the screen keeps working. The result is parented to parent.
// Builders should own what they create until they return it (unique_ptr), so nothing
// half-built is left behind.
QWidget* buildGuardedRegion(const std::function<std::unique_ptr<QWidget>()>& build, QWidget* parent = nullptr);

} // namespace korvane
