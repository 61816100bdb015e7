#pragma once

#include "features/admin/domain/webhook_models.h"
#include "features/admin/presentation/admin_webhooks_page.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace korvane {

class AppTextField;
class WebhooksCubit;

// The create and edit form: name, URL and the event types, from the service's
// catalogue when it has one, else typed as a comma-separated list.
class WebhookFormContent : public QWidget {
public:
    WebhookFormContent(WebhooksCubit& cubit, const std::optional<WebhookSubscription>& hook, QWidget* parent = nullptr);

    // The fields in which Enter sends the form.
    QList<AppTextField*> fields() const { return { m_name, m_url, m_csv }; }

    // Nothing when a field is missing; the message then stays until the dialog closes.
    std::optional<WebhookFormAnswer> submit();

private:
    QStringList events() const;
    QCoro::Task<> loadCatalog();
    void renderEvents();

    WebhooksCubit* m_cubit;
    AppTextField* m_name = nullptr;
    AppTextField* m_url = nullptr;
    AppTextField* m_csv = nullptr;
    QWidget* m_events = nullptr;
    QVBoxLayout* m_eventColumn = nullptr;
    QLabel* m_missing = nullptr;
    QStringList m_selected;
    bool m_loading = true;
    std::optional<QList<WebhookEventOption>> m_catalog;
};

} // namespace korvane
