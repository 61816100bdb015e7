#include "app/config/app_config.h"
#include "app/config/build_config.h"

namespace korvane {

AppConfigValues AppConfig::compiledValues()
{
    return AppConfigValues {
        QString::fromUtf8(KORVANE_API_BASE_URL),
        QString::fromUtf8(KORVANE_PUBLIC_SHARE_URL),
        QString::fromUtf8(KORVANE_DOCS_EDITOR_HOSTS),
        QString::fromUtf8(KORVANE_TLS_CERT_PINS),
    };
}

QString AppConfig::releaseBaseUrl()
{
    return QString::fromUtf8(KORVANE_RELEASE_BASE_URL);
}

QString AppConfig::applicationVersion()
{
    return QString::fromUtf8(KORVANE_APP_VERSION);
}

QString AppConfig::buildNumber()
{
    return QString::fromUtf8(KORVANE_BUILD_NUMBER);
}

QString AppConfig::storageSalesEmail()
{
    return QString::fromUtf8(KORVANE_STORAGE_SALES_EMAIL);
}

QString AppConfig::storageBillingUrl()
{
    return QString::fromUtf8(KORVANE_STORAGE_BILLING_URL);
}

QString AppConfig::storageBankingZone()
{
    return QString::fromUtf8(KORVANE_STORAGE_BANKING_ZONE);
}

} // namespace korvane
