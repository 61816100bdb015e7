#include "error_views/show_error_snackbar.h"

#include "error_views/error_snackbar.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

namespace korvane {

ErrorSnackbar* showErrorSnackbar(QWidget* context, const Failure& failure)
{
    const ErrorPresentation presentation = FailurePresenter(AppL10n::of(context)).present(failure);
    return ErrorSnackbar::show(context, presentation);
}

ErrorSnackbar* showRefusalSnackbar(QWidget* context, const Failure& failure)
{
    const FailurePresenter presenter(AppL10n::of(context));
    ErrorPresentation presentation = presenter.present(failure);
    presentation.title = presenter.reason(failure);
    if (presentation.detail == presentation.title)
        presentation.detail.reset();
    return ErrorSnackbar::show(context, presentation);
}

} // namespace korvane
