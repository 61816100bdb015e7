#pragma once

class QWidget;

namespace korvane {

class ErrorSnackbar;
class Failure;

// Shows a failed action as the window's error snackbar, in the language of the
// catalogue in force at `context`.
ErrorSnackbar* showErrorSnackbar(QWidget* context, const Failure& failure);

} // namespace korvane
