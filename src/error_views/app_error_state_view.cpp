/*
 * Shows a failure through an ErrorStateView and decides what its button does. refresh turns the
 * stored failure into texts and button visibility, and act handles the press according to the
 * failure's kind.
 */
#include "error_views/app_error_state_view.h"

#include "auth_session/auth_cubit.h"
#include "design_system/feedback/error_state_view.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

#include <QEvent>
#include <QVBoxLayout>

namespace korvane {

AppErrorStateView::AppErrorStateView(const Failure& failure, QWidget* parent)
    : QWidget(parent)
    , m_failure(failure)
    , m_view(new ErrorStateView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &ErrorStateView::retryRequested, this, &AppErrorStateView::act);
    refresh();
}

void AppErrorStateView::setRetryOffered(bool offered)
{
    m_retryOffered = offered;
    refresh();
}

void AppErrorStateView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The catalogue is looked up from this widget, so a new parent may change the language of the
    // texts.
    if (event->type() == QEvent::ParentChange)
        refresh();
}

void AppErrorStateView::refresh()
{
    m_view->setPresentation(FailurePresenter(AppL10n::of(this)).present(m_failure));
    m_view->setRetryOffered(m_failure.kind() == FailureKind::Auth || m_retryOffered);
}

void AppErrorStateView::act()
{
    // Tested before the retry flag: an Auth failure never emits retryRequested, even with a retry
    // offered.
    if (m_failure.kind() == FailureKind::Auth) {
        if (AuthCubit* cubit = AuthCubit::of(this))
            cubit->sessionExpired();
        return;
    }
    if (m_retryOffered)
        Q_EMIT retryRequested();
}

} // namespace korvane

#include "moc_app_error_state_view.cpp"
