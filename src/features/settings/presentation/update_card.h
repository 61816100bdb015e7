#pragma once

#include "features/settings/presentation/url_opener.h"
#include "services/update/update_status.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvane {

class AppButton;
class AppListTile;
class TextLabel;

// The update check, asked only by the user: one check at a time, its result as the
// entry's subtitle, and the installer's address offered when a newer release exists.
class UpdateCard : public QWidget {
    Q_OBJECT
public:
    using Check = std::function<QCoro::Task<UpdateStatus>()>;

    explicit UpdateCard(Check check, UrlOpener openUrl = desktopUrlOpener(), QWidget* parent = nullptr);

    // What the card says of a newer release no installer of this system is published for.
    static QString systemPackagesText(const QString& version);
    static QString subtitleFor(const std::optional<UpdateStatus>& result, bool checking);

private:
    QCoro::Task<> runCheck();
    void download();
    void refresh();

    Check m_check;
    UrlOpener m_openUrl;
    std::optional<UpdateStatus> m_result;
    bool m_checking = false;
    AppListTile* m_tile;
    TextLabel* m_notes;
    AppButton* m_install;
    AppButton* m_checkButton;
};

} // namespace korvane
