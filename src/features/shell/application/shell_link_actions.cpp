#include "features/shell/application/shell_link_actions.h"

#include "core/common/clock.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/data/share_remote_datasource.h"
#include "features/shell/application/shell_log.h"
#include "shared_models/failure.h"

#include <exception>

namespace korvane {

QString ShellLinkActions::noLinkText(const QString& name)
{
    return QStringLiteral("« %1 » n'a pas de lien public : créez-en un depuis le partage pour l'ouvrir dans le "
                          "navigateur.")
        .arg(name);
}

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

QCoro::Task<> ShellLinkActions::copyPublicLink(ShellShareTarget target)
{
    QString message = kCopied;
    try {
        std::optional<PublicLink> link = co_await m_links.get(target.driveId, target.itemId);
        if (!link) {
            PublicLink created = co_await m_links.create(target.driveId, target.itemId);
            link = std::move(created);
        } else if (!link->isActive(m_clock.nowUtc())) {
            // A fresh link would carry none of the old one's protections: the owner
            // saves it again from the share dialog instead.
            m_notify(kTitle, inactiveLinkText(target.name));
            co_return;
        }
        m_setClipboard(m_urls.forLink(*link));
    } catch (const std::exception& error) {
        qCDebug(lcShell) << "lien public non copie:" << error.what();
        message = kCopyFailed;
    }
    m_notify(kTitle, message);
}

QCoro::Task<> ShellLinkActions::openInBrowser(ShellShareTarget target)
{
    std::optional<QString> message;
    try {
        const std::optional<PublicLink> link = co_await m_links.get(target.driveId, target.itemId);
        if (!link)
            message = noLinkText(target.name);
        else if (!link->isActive(m_clock.nowUtc()))
            message = inactiveLinkText(target.name);
        else if (!m_openUrl(m_urls.forLink(*link)))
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
        const QDateTime now = m_clock.nowUtc();
        for (const Share& share : shares) {
            if (share.isActive(now))
                co_await m_shares.revoke(target.driveId, target.itemId, share.id);
        }
        try {
            co_await m_links.revoke(target.driveId, target.itemId);
        } catch (const NotFoundFailure&) {
            // No link to revoke: nothing is left public.
        }
    } catch (const std::exception& error) {
        qCDebug(lcShell) << "partages non supprimes:" << error.what();
        m_notify(kTitle, removeFailedText(target.name));
        co_return;
    }
    m_notify(kTitle, removedText(target.name));
}

} // namespace korvane
