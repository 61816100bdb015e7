#pragma once

#include "features/sharing/domain/public_link.h"
#include "features/sharing/domain/public_link_url.h"
#include "features/sync/domain/shell_share_target.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class PublicLinkRemoteDatasource;
class ShareRemoteDatasource;

// The launch intents that act on an item's public link and shares without a window:
// copy the link, open it in the browser, revoke every share and the link. Each ends
// in one desktop notification titled "Korvane".
class ShellLinkActions {
public:
    using Notify = std::function<void(const QString& title, const QString& body)>;
    using SetClipboard = std::function<void(const QString& text)>;
    // False when the browser could not be started.
    using OpenUrl = std::function<bool(const QString& url)>;

    static inline const QString kTitle = QStringLiteral("Korvane");
    static inline const QString kCopied = QStringLiteral("Lien public copie dans le presse-papiers.");
    static inline const QString kCopyFailed = QStringLiteral("Impossible de copier le lien public.");
    static inline const QString kBrowserFailed = QStringLiteral("Impossible d'ouvrir le navigateur.");
    static inline const QString kOpenFailed = QStringLiteral("Impossible d'ouvrir le lien dans le navigateur.");
    static QString inactiveLinkText(const QString& name);
    static QString removedText(const QString& name);
    static QString removeFailedText(const QString& name);

    ShellLinkActions(PublicLinkRemoteDatasource& links, ShareRemoteDatasource& shares, PublicLinkUrl urls,
        const Clock& clock, Notify notify, SetClipboard setClipboard, OpenUrl openUrl);

    // The item's link, created with its defaults when it has none, on the clipboard.
    QCoro::Task<> copyPublicLink(ShellShareTarget target);
    // The same link opened in the external browser.
    QCoro::Task<> openInBrowser(ShellShareTarget target);
    // Revokes the active shares one by one, then the link; a link that is already gone
    // is no failure, any other failure is reported as one.
    QCoro::Task<> removeShares(ShellShareTarget target);

private:
    // The item's active link, made with the service's defaults when it has none; none
    // (and the owner told) when the one it has is no longer active.
    QCoro::Task<std::optional<PublicLink>> linkToGive(ShellShareTarget target);

    PublicLinkRemoteDatasource& m_links;
    ShareRemoteDatasource& m_shares;
    PublicLinkUrl m_urls;
    const Clock& m_clock;
    Notify m_notify;
    SetClipboard m_setClipboard;
    OpenUrl m_openUrl;
};

} // namespace korvane
