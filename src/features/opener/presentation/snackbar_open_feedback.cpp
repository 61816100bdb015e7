/*
 * Shows the opener's messages as toasts on a widget that may be destroyed while a file is still
 * being opened, so each call tests the guarded pointer first. Only the progress toast is
 * remembered, because it is the one dismissed later.
 */
#include "features/opener/presentation/snackbar_open_feedback.h"

#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_spec.h"
#include "design_system/toast/toast_view.h"

namespace korvane {

SnackbarOpenFeedback::SnackbarOpenFeedback(QWidget* context)
    : m_context(context)
{
}

void SnackbarOpenFeedback::showProgress(const QString& text, std::chrono::milliseconds duration)
{
    // The earlier toast goes first; once m_progress is overwritten, nothing here could dismiss it.
    hideProgress();
    if (m_context)
        m_progress = KorvaToast::show(m_context, ToastSpec { text, ToastSeverity::Info, duration });
}

void SnackbarOpenFeedback::hideProgress()
{
    // A toast that has already been destroyed leaves its guarded pointer null, so there is nothing
    // to dismiss.
    if (m_context && m_progress)
        KorvaToast::of(m_context)->dismiss(m_progress);
    m_progress = nullptr;
}

void SnackbarOpenFeedback::showInfo(const QString& text, std::chrono::milliseconds duration)
{
    if (m_context)
        KorvaToast::show(m_context, ToastSpec { text, ToastSeverity::Info, duration });
}

void SnackbarOpenFeedback::showError(const QString& text)
{
    if (m_context)
        AppSnackbar::error(m_context, text);
}

} // namespace korvane
