#pragma once

#include "features/settings/domain/bug_report.h"
#include "features/settings/domain/product_texts.h"
#include "features/settings/presentation/settings_frame.h"
#include "features/settings/presentation/url_opener.h"
#include "services/update/installed_version.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace korvane {

class AppListTile;
class AppTextField;
class TextLabel;

// Describes a problem and sends it to the support address through the user's mail
// application, or copies it. Nothing goes to the service; the form stays as typed.
class BugReportPage : public SettingsFrame {
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;

    BugReportPage(ProductTexts texts, InstalledVersionLookup version, std::function<void()> onBack = {},
        UrlOpener openUrl = desktopUrlOpener(), Now now = {}, QWidget* parent = nullptr);

    // The report as it would leave now.
    QString composeReport() const;

private:
    BugReportFields fields() const;
    BugReportDiagnostics diagnostics() const;
    bool validate();
    void sendByEmail();
    void copyReport();
    void refreshDiagnostics();

    ProductTexts m_texts;
    UrlOpener m_openUrl;
    Now m_now;
    std::optional<QString> m_version;
    AppTextField* m_subject;
    AppTextField* m_description;
    AppTextField* m_steps;
    AppListTile* m_attach;
    bool m_attachDiagnostics = true;
    TextLabel* m_preview;
};

} // namespace korvane
