#pragma once

class QWidget;

namespace korvane {

class ErrorSnackbar;
class Failure;

// Shows a failed action as the window's error snackbar, in the language of the
// catalogue in force at `context`.
ErrorSnackbar* showErrorSnackbar(QWidget* context, const Failure& failure);
// The same snackbar for a refused action, titled with the reason the service gave
// (FailurePresenter::reason) instead of a generic "retry" title.
ErrorSnackbar* showRefusalSnackbar(QWidget* context, const Failure& failure);

} // namespace korvane
