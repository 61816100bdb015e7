/*
 * Converts the build's UTF-8 macros into the texts the application reads. Endpoint and version
 * values pass through unchanged, while product texts start from their defaults and are replaced
 * only by a build value that passes its check. Each call builds its result afresh.
 */
#include "app/config/app_config.h"
#include "app/config/build_config.h"
#include "app/config/product_texts_config.h"

namespace korvane {

AppConfigValues AppConfig::compiledValues()
{
    // Filled by position: keep the order of the fields in AppConfigValues, since all are QString
    // and a swap would still compile.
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

namespace {

void overrideProductText(QString& text, const char* built)
{
    // Trimmed first, so a value made only of spaces counts as empty and leaves the text as it was.
    const QString value = QString::fromUtf8(built).trimmed();
    if (!value.isEmpty())
        text = value;
}

void overrideLegalUrl(QUrl& url, const char* built)
{
    const QUrl value(QString::fromUtf8(built).trimmed());
    if (value.isValid() && value.scheme() == QLatin1String("https") && !value.host().isEmpty())
        url = value;
}

} // namespace

ProductTexts compiledProductTexts()
{
    // Holds the defaults that remain wherever an override below is refused.
    ProductTexts texts;
    overrideProductText(texts.supportAddress, KORVANE_SUPPORT_EMAIL);
    overrideProductText(texts.websiteDomain, KORVANE_WEBSITE_DOMAIN);
    overrideLegalUrl(texts.termsUrl, KORVANE_TERMS_URL);
    overrideLegalUrl(texts.privacyUrl, KORVANE_PRIVACY_URL);
    overrideLegalUrl(texts.helpUrl, KORVANE_HELP_URL);
    overrideProductText(texts.tagline, KORVANE_PRODUCT_TAGLINE);
    overrideProductText(texts.publisherName, KORVANE_PUBLISHER_NAME);
    overrideProductText(texts.publisherLocation, KORVANE_PUBLISHER_LOCATION);
    overrideProductText(texts.legalNotice, KORVANE_PUBLISHER_LEGAL_NOTICE);
    overrideProductText(texts.supportCity, KORVANE_SUPPORT_CITY);
    overrideProductText(texts.serviceAddress, KORVANE_SERVICE_ADDRESS);
    return texts;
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
