#pragma once

#include "design_system/support/row_focus_place.h"
#include "features/admin/domain/webhook_models.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class Failure;
class WebhooksAdminDatasource;
class WebhooksCubit;

struct AdminWebhooksPageDependencies {
    WebhooksAdminDatasource& datasource;
    // Without it the page has no back arrow.
    std::function<void()> onBack;
};

// What the create and edit dialog answers.
struct WebhookFormAnswer {
    QString name;
    QString url;
    QStringList events;
};

// The organization's webhook subscriptions with their health, and every action on one
// of them; the delivery log opens in a sheet over the page.
class AdminWebhooksPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminWebhooksPage(AdminWebhooksPageDependencies dependencies, QWidget* parent = nullptr);
    ~AdminWebhooksPage() override;

    WebhooksCubit& cubit() const { return *m_cubit; }

    QCoro::Task<> createHook();
    // The row menu's values: "toggle", "edit", "test", "deliveries", "regenerate", "delete".
    QCoro::Task<> onSelected(WebhookSubscription hook, QString action);

    // The create dialog (no hook) or the edit dialog; it closes on a complete answer,
    // before anything is sent, and answers nothing when cancelled.
    static QCoro::Task<std::optional<WebhookFormAnswer>> showFormDialog(
        QWidget* context, WebhooksCubit& cubit, std::optional<WebhookSubscription> hook = std::nullopt);

    // The renewed signing secret, shown once; its only holder is this dialog.
    static QCoro::Task<> showSecretDialog(QWidget* context, QString secret);

private:
    void render();
    void restorePlace();
    QWidget* hookRow(const WebhookSubscription& hook);
    QCoro::Task<> confirmAndRegenerate(WebhookSubscription hook);
    void showFailure(const Failure& failure);

    AdminWebhooksPageDependencies m_deps;
    std::unique_ptr<WebhooksCubit> m_cubit;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_emptyHost = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    QList<QWidget*> m_rowWidgets;
    QWidget* m_add = nullptr;
    // Where the keyboard stood in the list while it reloads after a change.
    RowFocusPlace m_place;
};

} // namespace korvane
