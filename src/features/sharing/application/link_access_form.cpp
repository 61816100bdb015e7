/*
 * Converts between a public link and the form that edits it, and draws random passwords for it.
 * linkFormFromLink fills the form from a link, linkSettingsFromForm checks the form and turns it
 * back into settings or a password error, and linkSignature flattens a link's fields into one
 * text. Both conversions take now from the caller, because whether a link is active depends on the
 * time.
 */
#include "features/sharing/application/link_access_form.h"

#include <QStringList>

#include <openssl/rand.h>

namespace korvane {

LinkRandomBytes systemLinkRandomBytes()
{
    return [](unsigned char* bytes, int count) { return RAND_bytes(bytes, count) == 1; };
}

std::optional<QString> generateLinkPassword(const LinkRandomBytes& random)
{
    const int size = int(kLinkPasswordAlphabet.size());
    // Bytes from the limit up are drawn again: if kept, 240 to 255 would map to 0 to 15 and give
    // those characters five chances instead of four. A byte of 187 is taken as 187 % 60 = 7.
    const int limit = 256 - 256 % size; // 240 for 60 characters
    QString password;
    unsigned char byte = 0;
    while (password.size() < kLinkPasswordLength) {
        if (!random(&byte, 1))
            return std::nullopt;
        if (byte >= limit)
            continue;
        password.append(kLinkPasswordAlphabet.at(byte % size));
    }
    return password;
}

QString linkSignature(const std::optional<PublicLink>& link)
{
    if (!link)
        return QStringLiteral("none");
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    // The expiry is put in UTC so that one instant gives one text whatever zone it came in. With
    // token abc, a password, no expiry and a limit of 5, the text starts abc|true|null|5.
    return QStringList { link->token, flag(link->requiresPassword),
        link->expiresAt ? link->expiresAt->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("null"),
        link->maxDownloads ? QString::number(*link->maxDownloads) : QStringLiteral("null"), flag(link->allowWatermark),
        flag(link->allowComment), flag(link->disableDownload), flag(link->requireAuthentication),
        link->permission.value_or(QStringLiteral("null")) }
        .join(QLatin1Char('|'));
}

LinkAccessForm linkFormFromLink(const std::optional<PublicLink>& link, const QDateTime& now)
{
    LinkAccessForm form;
    form.mode = generalAccessModeOf(link, now);
    if (!link)
        return form;
    form.expiresAt = link->expiresAt;
    form.maxDownloads = link->maxDownloads ? QString::number(*link->maxDownloads) : QString();
    form.allowWatermark = link->allowWatermark;
    form.allowComment = link->allowComment;
    form.disableDownload = link->disableDownload;
    form.requireAuthentication = link->requireAuthentication;
    form.permission = link->permission.value_or(QStringLiteral("READ"));
    return form;
}

bool linkKeepsPassword(const std::optional<PublicLink>& shown, const QDateTime& now)
{
    return shown && shown->requiresPassword && shown->isActive(now);
}

std::variant<PublicLinkSettings, LinkPasswordError> linkSettingsFromForm(
    const LinkAccessForm& form, const std::optional<PublicLink>& shown, const QDateTime& now)
{
    // An expired link does not count, since saving then creates a new link, which needs its
    // password typed again.
    const bool hadPassword = linkKeepsPassword(shown, now);
    PublicLinkSettings settings;
    if (form.mode == GeneralAccessMode::passwordLink) {
        const QString password = form.password.trimmed();
        if (password.isEmpty() && !hadPassword)
            return LinkPasswordError { QStringLiteral("Mot de passe requis") };
        // Length is counted after trimming, so seven letters between spaces are refused. An empty
        // text passes when the active link already has a password, and settings.password then
        // stays unset.
        if (!password.isEmpty() && password.size() < 8)
            return LinkPasswordError { QStringLiteral("Minimum 8 caractères") };
        if (!password.isEmpty())
            settings.password = password;
    } else {
        settings.removePassword = hadPassword;
    }
    bool isNumber = false;
    // Empty text does not parse and leaves the limit unset, which ItemPublicLinkCubit::save turns
    // into the removal of a limit the active link had.
    const qint64 limit = form.maxDownloads.trimmed().toLongLong(&isNumber);
    if (isNumber)
        settings.maxDownloads = limit;
    settings.expiresAt = form.expiresAt;
    settings.allowWatermark = form.allowWatermark;
    settings.allowComment = form.allowComment;
    settings.disableDownload = form.disableDownload;
    settings.requireAuthentication = form.requireAuthentication;
    settings.permission = form.permission;
    return settings;
}

} // namespace korvane
