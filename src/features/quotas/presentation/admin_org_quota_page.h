#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class AppIconButton;
class CollaborationTopBar;
class GroupQuotasCubit;
class OrgQuotaCubit;
class QuotaBreakdownCubit;

struct AdminOrgQuotaDependencies {
    std::function<std::unique_ptr<OrgQuotaCubit>()> makeOrgQuota;
    std::function<std::unique_ptr<GroupQuotasCubit>()> makeGroupQuotas;
    // The application's breakdown, loaded again by the page and never closed by it.
    QuotaBreakdownCubit& breakdown;
    std::function<void()> onBack;
};

// "Stockage de l'organisation": the organization's quota as the plan assigns it, the sum
// of the group quotas against it and the storage breakdown. It changes nothing. French
// or English as the catalogue where it stands; the breakdown view is French.
class AdminOrgQuotaPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminOrgQuotaPage(AdminOrgQuotaDependencies dependencies, QWidget* parent = nullptr);
    ~AdminOrgQuotaPage() override;

    // Loads the three figures again; the refresh button waits for all of them.
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    void buildTopBar();
    void render();
    void renderQuotaCard();
    void renderGroupSum();
    QWidget* buildContent();

    AdminOrgQuotaDependencies m_deps;
    std::unique_ptr<OrgQuotaCubit> m_orgQuota;
    std::unique_ptr<GroupQuotasCubit> m_groupQuotas;
    bool m_french = true;
    QVBoxLayout* m_layout = nullptr;
    CollaborationTopBar* m_topBar = nullptr;
    AppIconButton* m_refresh = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    // The error view or the content, whichever the quota state asks for.
    QWidget* m_shown = nullptr;
    QVBoxLayout* m_quotaCard = nullptr;
    QVBoxLayout* m_groupSum = nullptr;
    int m_refreshesRunning = 0;
};

} // namespace korvane
