#pragma once

#include "shared_models/failure.h"

#include <QWidget>
#include <functional>

namespace korvane {

class ErrorStateView;

// Fills its area with a failure's presentation. An AuthFailure's action ends the
// session (back to sign-in) whatever `onRetry` says; other failures offer `onRetry`.
class AppErrorStateView : public QWidget {
    Q_OBJECT
public:
    AppErrorStateView(const Failure& failure, std::function<void()> onRetry = {}, QWidget* parent = nullptr);

    ErrorStateView* view() const { return m_view; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void act();

    Failure m_failure;
    std::function<void()> m_onRetry;
    ErrorStateView* m_view;
};

} // namespace korvane
