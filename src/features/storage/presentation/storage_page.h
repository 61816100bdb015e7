#pragma once

#include "features/storage/presentation/storage_plan.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace korvane {

class AuthCubit;
class QuotaBreakdownCubit;
class QuotaSummaryCubit;

struct StoragePageDependencies {
    AuthCubit& session;
    QuotaSummaryCubit& summary;
    QuotaBreakdownCubit& breakdown;
    StorageUpgradeSettings upgrade;
    // Hands a link to the desktop (mail client or browser); false when nothing opened
    // it. QDesktopServices when not set.
    std::function<bool(const QUrl&)> openUrl;
    // Shows the back arrow when set.
    std::function<void()> onBack;
};

// "Stockage": the user's plan, the tenant's quota as a ring, its files by category, the
// used, available and total figures, and the road to a larger plan. Reads the
// application's holders and owns none; loads both figures once shown and on F5 or
// "Actualiser".
class StoragePage : public QWidget {
    Q_OBJECT
public:
    explicit StoragePage(StoragePageDependencies dependencies, QWidget* parent = nullptr);

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void renderPlan();
    void renderGauge();
    void renderStatistics();
    void upgrade();

    StoragePageDependencies m_deps;
    QVBoxLayout* m_plan = nullptr;
    QVBoxLayout* m_gauge = nullptr;
    QWidget* m_statistics = nullptr;
    QVBoxLayout* m_statisticsRows = nullptr;
    QVBoxLayout* m_upgrade = nullptr;
    bool m_loadedOnce = false;
};

} // namespace korvane
