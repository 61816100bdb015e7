#pragma once

#include "features/opener/application/file_open_feedback.h"

#include <QPointer>
#include <QWidget>

namespace korvane {

class ToastView;

// The file opener's messages as toasts of the screen that asked; nothing once that
// screen is gone.
class SnackbarOpenFeedback final : public FileOpenFeedback {
public:
    explicit SnackbarOpenFeedback(QWidget* context);

    void showProgress(const QString& text, std::chrono::milliseconds duration) override;
    void hideProgress() override;
    void showInfo(const QString& text, std::chrono::milliseconds duration) override;
    void showError(const QString& text) override;

private:
    QPointer<QWidget> m_context;
    QPointer<ToastView> m_progress;
};

} // namespace korvane
