/*
 * Pairs a message with a fixed severity and display time and hands it to the toasts of the
 * context's window. The context must not be null, and the returned view is deleted after its
 * dismissal, so hold it in a QPointer.
 */
#include "design_system/toast/app_snackbar.h"

#include "design_system/toast/korva_toast.h"

namespace korvane {

using namespace std::chrono_literals;

ToastView* AppSnackbar::info(QWidget* context, const QString& message)
{
    return KorvaToast::show(context, ToastSpec { message, ToastSeverity::Info, 4s });
}

ToastView* AppSnackbar::success(QWidget* context, const QString& message)
{
    return KorvaToast::show(context, ToastSpec { message, ToastSeverity::Success, 4s });
}

ToastView* AppSnackbar::warning(QWidget* context, const QString& message)
{
    return KorvaToast::show(context, ToastSpec { message, ToastSeverity::Warning, 5s });
}

ToastView* AppSnackbar::error(QWidget* context, const QString& message)
{
    return KorvaToast::show(context, ToastSpec { message, ToastSeverity::Error, 6s });
}

} // namespace korvane
