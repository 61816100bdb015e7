#pragma once

#include "features/admin/domain/webhook_models.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class WebhookDeliveriesCubit;
class WebhooksAdminDatasource;

// The delivery log of one subscription: a modal panel over the lower three quarters of
// the window, with a status filter, further pages and replays. Each opening starts
// afresh (no filter, first page, replay offered); its holder goes with it. Closed, it
// hands the keyboard back to the control it was opened from.
class WebhookDeliveriesSheet : public QWidget {
    Q_OBJECT
public:
    static WebhookDeliveriesSheet* open(QWidget* context, WebhooksAdminDatasource& datasource, WebhookSubscription hook);
    ~WebhookDeliveriesSheet() override;

    WebhookDeliveriesCubit& cubit() const { return *m_cubit; }
    QWidget* panel() const { return m_panel; }
    void dismiss();

    static QString statusLabel(const QString& status, bool french);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WebhookDeliveriesSheet(QWidget* window, WebhooksAdminDatasource& datasource, WebhookSubscription hook);
    void placePanel();
    void render();
    QWidget* deliveryRow(const WebhookDelivery& delivery, bool replaySupported);
    QCoro::Task<> replay(QString deliveryId);

    WebhookSubscription m_hook;
    QPointer<QWidget> m_previousFocus;
    bool m_dismissed = false;
    std::unique_ptr<WebhookDeliveriesCubit> m_cubit;
    QWidget* m_panel = nullptr;
    QHBoxLayout* m_chips = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_emptyHost = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
};

} // namespace korvane
