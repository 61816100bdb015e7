#pragma once

#include "features/settings/domain/product_texts.h"
#include "features/settings/presentation/settings_frame.h"
#include "features/settings/presentation/update_card.h"
#include "features/settings/presentation/url_opener.h"
#include "services/update/installed_version.h"

namespace korvane {

// The product, its version, the update check, the legal documents, the open-source
// licences and the support contact.
class AboutPage : public SettingsFrame {
    Q_OBJECT
public:
    // check: none leaves the update card out.
    AboutPage(ProductTexts texts, InstalledVersionLookup version, UpdateCard::Check check,
        std::function<void()> onBack = {}, UrlOpener openUrl = desktopUrlOpener(), QWidget* parent = nullptr);

    // "v1.4.2+57", empty when the version cannot be read.
    static QString versionText(const InstalledVersionLookup& version);

private:
    void openExternal(const QUrl& url);
    void openMailto();
    void showLicenses();

    ProductTexts m_texts;
    UrlOpener m_openUrl;
    QString m_version;
};

} // namespace korvane
