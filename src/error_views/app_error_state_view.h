#pragma once

#include "shared_models/failure.h"

#include <QWidget>

namespace korvane {

class ErrorStateView;

// Fills its area with a failure's presentation. An AuthFailure's action ends the
// session (back to sign-in) whether a retry is offered or not; other failures offer a
// retry once setRetryOffered(true), and report it with retryRequested().
class AppErrorStateView : public QWidget {
    Q_OBJECT
public:
    explicit AppErrorStateView(const Failure& failure, QWidget* parent = nullptr);

    void setRetryOffered(bool offered);

Q_SIGNALS:
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void act();

    Failure m_failure;
    bool m_retryOffered = false;
    ErrorStateView* m_view;
};

} // namespace korvane
