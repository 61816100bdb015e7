/*
 * Hands out a closure that creates a new storage page at each call, or an empty function when
 * either quota holder is null.
 */
#include "app/startup/storage_page_factory.h"

#include "app/config/app_config.h"
#include "app/root/korvane_app_dependencies.h"
#include "features/storage/presentation/storage_page.h"

namespace korvane {

StoragePageFactory storagePageFactory(const KorvaneAppDependencies& dependencies)
{
    if (!dependencies.quota || !dependencies.quotaBreakdown)
        return {};
    // The closure outlives this call, so it keeps pointers to the holders rather than the
    // `dependencies` reference; the holders must outlive the closure's last use.
    AuthCubit* session = &dependencies.session;
    QuotaSummaryCubit* summary = dependencies.quota;
    QuotaBreakdownCubit* breakdown = dependencies.quotaBreakdown;
    return [session, summary, breakdown](std::function<void()> onBack) -> QWidget* {
        return new StoragePage(StoragePageDependencies {
            .session = *session,
            .summary = *summary,
            .breakdown = *breakdown,
            .upgrade = StorageUpgradeSettings { AppConfig::storageSalesEmail(), AppConfig::storageBillingUrl(),
                AppConfig::storageBankingZone() },
            .openUrl = {},
            .onBack = std::move(onBack),
        });
    };
}

} // namespace korvane
