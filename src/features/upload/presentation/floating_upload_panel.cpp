/*
 * Keeps a floating card in step with the upload queue and the controller's open flag. Queue
 * changes enter through onQueueChanged, which hands the tasks to the card and renders; changes of
 * the flag go straight to render, which shows or hides the panel and places it. The card's
 * requests travel the other way, to the queue or the controller, and the card's list changes only
 * when the queue announces a new state.
 */
#include "features/upload/presentation/floating_upload_panel.h"

#include "core/common/fire_and_forget.h"
#include "design_system/support/elevation_shadow_effect.h"
#include "features/upload/application/transfers_panel_controller.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/presentation/transfers_card.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {
constexpr int kPanelRadius = 12;
constexpr int kPanelElevation = 8;
} // namespace

FloatingUploadPanel::FloatingUploadPanel(UploadQueueCubit& queue, TransfersPanelController& controller, QWidget* host)
    : QWidget(host)
    , m_queue(queue)
    , m_controller(controller)
    , m_host(host)
    , m_card(new TransfersCard(this))
{
    setObjectName(QStringLiteral("floatingUploadPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    auto* shadow = new ElevationShadowEffect(this);
    shadow->setElevation(kPanelElevation);
    shadow->setRadius(kPanelRadius);
    setGraphicsEffect(shadow);

    connect(m_card, &TransfersCard::retryAllRequested, this, [this] {
        // The signal handler cannot wait for the queue's work, so it is started and left to run;
        // the same holds for the other queue requests below.
        fireAndForget(m_queue.retryAllFailed(), QStringLiteral("tout reessayer"));
    });
    connect(m_card, &TransfersCard::clearFailedRequested, this, [this] {
        fireAndForget(m_queue.clearFailed(), QStringLiteral("effacer les echecs"));
    });
    connect(m_card, &TransfersCard::clearCompletedRequested, this, [this] {
        fireAndForget(m_queue.clearCompleted(), QStringLiteral("effacer les termines"));
    });
    // Closing only changes the controller; the panel itself hides when openChanged reaches render.
    connect(m_card, &TransfersCard::closeRequested, &m_controller, &TransfersPanelController::close);
    connect(m_card, &TransfersCard::cancelRequested, this,
        [this](const QString& id) { fireAndForget(m_queue.cancel(id), QStringLiteral("annuler l'envoi")); });
    connect(m_card, &TransfersCard::retryRequested, this,
        [this](const QString& id) { fireAndForget(m_queue.retry(id), QStringLiteral("reessayer l'envoi")); });
    connect(m_card, &TransfersCard::removeRequested, this,
        [this](const QString& id) { fireAndForget(m_queue.remove(id), QStringLiteral("retirer l'envoi")); });

    // A child widget is not told when its parent is resized, so the panel watches the host's
    // events to stay in its corner.
    host->installEventFilter(this);
    connect(&m_queue, &StateHolderBase::stateChanged, this, &FloatingUploadPanel::onQueueChanged);
    connect(&m_controller, &TransfersPanelController::openChanged, this, &FloatingUploadPanel::render);
    // Takes in tasks that were queued before the panel existed, which no signal would announce.
    onQueueChanged();
}

FloatingUploadPanel::~FloatingUploadPanel()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

void FloatingUploadPanel::onQueueChanged()
{
    const QList<UploadTask>& tasks = m_queue.state();
    // The flag lets only the first non-empty state open the panel; without it each later progress
    // change would reopen a panel the user had closed.
    if (!m_autoOpened && !tasks.isEmpty()) {
        m_autoOpened = true;
        // Once the frame showing the first task is drawn.
        QPointer<TransfersPanelController> controller(&m_controller);
        // The timer is dropped if the panel is destroyed first; the controller has its own
        // lifetime, hence the separate QPointer.
        QTimer::singleShot(0, this, [controller] {
            if (controller)
                controller->open();
        });
    } else if (tasks.isEmpty()) {
        m_autoOpened = false;
    }
    // Set before render, because place asks the card for its full height.
    m_card->setTasks(tasks);
    render();
}

void FloatingUploadPanel::render()
{
    setVisible(m_controller.isOpen());
    if (m_controller.isOpen()) {
        place();
        raise();
        // Rows made in this turn (and a window still taking its size at start) only have
        // their final heights once the layouts have run: placed again then.
        QTimer::singleShot(0, this, [this] {
            // The panel may have been closed between the request and this turn of the event loop.
            if (m_controller.isOpen())
                place();
        });
    }
}

// Bottom right of the host, shorter than the maximum when the rows need less.
void FloatingUploadPanel::place()
{
    // In a host 1000 wide the width is min(380, 968) = 380 and the left edge 1000 - 16 - 380 =
    // 604. A host of 300 gives 268 at x = 16, and one narrower than both margins gives 0 rather
    // than a negative size.
    const int width = std::max(0, std::min(kMaxWidth, m_host->width() - 2 * kMargin));
    const int height = std::max(0, std::min({ m_card->fullHeight(), kMaxHeight, m_host->height() - 2 * kMargin }));
    setGeometry(m_host->width() - kMargin - width, m_host->height() - kMargin - height, width, height);
}

bool FloatingUploadPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A closed panel needs no placing here, since render places it on opening. The event is only
    // observed and still reaches the host.
    if (watched == m_host && event->type() == QEvent::Resize && m_controller.isOpen())
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_floating_upload_panel.cpp"
