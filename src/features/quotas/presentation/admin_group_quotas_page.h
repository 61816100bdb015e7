#pragma once

#include "features/quotas/domain/group_quota.h"
#include "features/quotas/presentation/group_quota_dialogs.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class GroupQuotasCubit;

struct AdminGroupQuotasDependencies {
    std::function<std::unique_ptr<GroupQuotasCubit>()> makeCubit;
    GroupRepository& groups;
    std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationId;
    std::function<void()> onBack;
};

// The per-group storage quotas: the list, a quota for a group that has none, and the
// size of an existing one in whole Go.
class AdminGroupQuotasPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminGroupQuotasPage(AdminGroupQuotasDependencies dependencies, QWidget* parent = nullptr);
    ~AdminGroupQuotasPage() override;

private:
    void render();
    QWidget* quotaRow(const GroupQuota& quota, QWidget* parent);
    QCoro::Task<> createQuota();
    QCoro::Task<> editQuota(QString groupId, QString groupName, qint64 quotaBytes);

    AdminGroupQuotasDependencies m_deps;
    std::unique_ptr<GroupQuotasCubit> m_cubit;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_content = nullptr;
    // The list the content shows, when it shows one.
    std::optional<QList<GroupQuota>> m_shownQuotas;
};

} // namespace korvane
