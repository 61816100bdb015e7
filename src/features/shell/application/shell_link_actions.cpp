/*
 * Carries out the public link and share actions on an item and reports through m_notify. Copying
 * and opening both get their link from linkToGive() and turn it into an address with m_urls;
 * removal works on the two datasources directly. In these three actions a std::exception is logged
 * and turned into a message for the user. The datasources and the clock are held by reference, so
 * they must outlive the object and its running coroutines.
 */
#include "features/shell/application/shell_link_actions.h"

#include "core/common/clock.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/shell/application/shell_log.h"
#include "shared_models/failure.h"

#include <exception>

namespace korvane {

QString ShellLinkActions::inactiveLinkText(const QString& name)
{
    return QStringLiteral("Le lien public de « %1 » a expiré ou a été supprimé : enregistrez-le de nouveau depuis le "
                          "partage.")
        .arg(name);
}

QString ShellLinkActions::removedText(const QString& name)
{
    return QStringLiteral("Partages de « ") + name + QStringLiteral(" » supprimés.");
}

QString ShellLinkActions::removeFailedText(const QString& name)
{
    return QStringLiteral("Impossible de supprimer tous les partages de « ") + name + QStringLiteral(" ».");
}

ShellLinkActions::ShellLinkActions(PublicLinkRemoteDatasource& links, ShareRemoteDatasource& shares, PublicLinkUrl urls,
    const Clock& clock, Notify notify, SetClipboard setClipboard, OpenUrl openUrl)
    : m_links(links)
    , m_shares(shares)
    , m_urls(std::move(urls))
    , m_clock(clock)
    , m_notify(std::move(notify))
    , m_setClipboard(std::move(setClipboard))
    , m_openUrl(std::move(openUrl))
{
}

// A link that expired or was revoked is not replaced by an open one, which would carry
// none of its protections: the owner is told to save it again from the share dialog.
QCoro::Task<std::optional<PublicLink>> ShellLinkActions::linkToGive(ShellShareTarget target)
{
    std::optional<PublicLink> link = co_await m_links.get(target.driveId, target.itemId);
    // A link just created is returned as it is, without the active check below.
    if (!link) {
        PublicLink created = co_await m_links.create(target.driveId, target.itemId);
        co_return created;
    }
    if (!link->isActive(m_clock.nowUtc())) {
        // Told here, so the callers end without a message of their own when they get no link.
        m_notify(kTitle, inactiveLinkText(target.name));
        co_return std::nullopt;
    }
    co_return link;
}

QCoro::Task<> ShellLinkActions::copyPublicLink(ShellShareTarget target)
{
    // Starts as the success text; a failure to get the link or to copy it replaces the text, so
    // one notification covers both outcomes.
    QString message = kCopied;
    try {
        const std::optional<PublicLink> link = co_await linkToGive(target);
        if (!link)
            co_return;
        m_setClipboard(m_urls.forLink(*link));
    } catch (const std::exception& error) {
        qCDebug(lcShell) << "lien public non copie:" << error.what();
        message = kCopyFailed;
    }
    m_notify(kTitle, message);
}

QCoro::Task<> ShellLinkActions::openInBrowser(ShellShareTarget target)
{
    // Stays empty on success: an opened browser shows no notification.
    std::optional<QString> message;
    try {
        const std::optional<PublicLink> link = co_await linkToGive(target);
        if (!link)
            co_return;
        if (!m_openUrl(m_urls.forLink(*link)))
            message = kBrowserFailed;
    } catch (const std::exception& error) {
        qCDebug(lcShell) << "lien public non ouvert:" << error.what();
        message = kOpenFailed;
    }
    if (message)
        m_notify(kTitle, *message);
}

QCoro::Task<> ShellLinkActions::removeShares(ShellShareTarget target)
{
    try {
        const QList<Share> shares = co_await m_shares.list(target.driveId, target.itemId);
        // One instant serves the whole list, so a share that expires during the awaits below is
        // still revoked.
        const QDateTime now = m_clock.nowUtc();
        for (const Share& share : shares) {
            if (share.isActive(now))
                co_await m_shares.revoke(target.driveId, target.itemId, share.id);
        }
        // Only the link's revocation has this inner catch: a NotFoundFailure from revoking a share
        // does not end here.
        try {
            co_await m_links.revoke(target.driveId, target.itemId);
        } catch (const NotFoundFailure&) {
            // No link to revoke: nothing is left public.
        }
    } catch (const std::exception& error) {
        qCDebug(lcShell) << "partages non supprimes:" << error.what();
        // Shares revoked before the failure stay revoked.
        m_notify(kTitle, removeFailedText(target.name));
        co_return;
    }
    m_notify(kTitle, removedText(target.name));
}

} // namespace korvane
