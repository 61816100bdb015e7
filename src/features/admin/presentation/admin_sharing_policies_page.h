#pragma once

#include "features/admin/domain/sharing_policies.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class AppButton;
class AppListTile;
class AppTextField;
class SharingPoliciesCubit;

struct AdminSharingPoliciesDependencies {
    std::function<std::unique_ptr<SharingPoliciesCubit>()> makeCubit;
    std::function<void()> onBack;
};

// The organization's rules for new public links and shares, in French or English.
// The days field belongs to the form: it is filled once per load and reaches the
// holder only through a save.
class AdminSharingPoliciesPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminSharingPoliciesPage(AdminSharingPoliciesDependencies dependencies, QWidget* parent = nullptr);
    ~AdminSharingPoliciesPage() override;

protected:
    bool event(QEvent* event) override;

private:
    void buildTopBar();
    void render();
    void buildForm();
    void showForm();
    QCoro::Task<> save();

    AdminSharingPoliciesDependencies m_deps;
    std::unique_ptr<SharingPoliciesCubit> m_cubit;
    bool m_french = true;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_topBar = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_form = nullptr;
    AppListTile* m_password = nullptr;
    AppListTile* m_expiry = nullptr;
    AppTextField* m_days = nullptr;
    AppListTile* m_resharing = nullptr;
    AppButton* m_save = nullptr;
};

} // namespace korvane
