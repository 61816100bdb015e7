#pragma once

#include "features/sharing/application/item_public_link_state.h"
#include "features/sharing/domain/public_link.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace korvane {

// Fills the buffer with secure random bytes; false when the source failed.
using LinkRandomBytes = std::function<bool(unsigned char* bytes, int count)>;

// The operating system's secure source.
LinkRandomBytes systemLinkRandomBytes();

// 16 characters of an alphabet without look-alikes, each drawn uniformly: bytes of 240
// and above are drawn again so that byte % 60 favours no character. None when the
// source fails; a weaker source is never used instead.
std::optional<QString> generateLinkPassword(const LinkRandomBytes& random);

inline constexpr int kLinkPasswordLength = 16;
inline const QString kLinkPasswordAlphabet
    = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789!@#%");

// What the general-access form holds when the owner presses "Enregistrer".
struct LinkAccessForm {
    GeneralAccessMode mode = GeneralAccessMode::restricted;
    QString password;
    QString maxDownloads;
    std::optional<QDateTime> expiresAt;
    bool allowWatermark = false;
    bool allowComment = false;
    bool disableDownload = false;
    bool requireAuthentication = false;
    QString permission = QStringLiteral("READ");
};

// What identifies a delivered link for the form: a link republished unchanged (while a
// change runs) has the same signature and must leave the owner's edits alone.
QString linkSignature(const std::optional<PublicLink>& link);

// The form as a delivered link sets it: its settings, an empty password field, no
// pending mode (the mode follows the link).
LinkAccessForm linkFormFromLink(const std::optional<PublicLink>& link, const QDateTime& now);

// The field error shown under the password, when nothing may be sent.
struct LinkPasswordError {
    QString message;
    bool operator==(const LinkPasswordError&) const = default;
};

// The settings to save for the form and the link shown, or the password error. A
// protected link needs 8 characters after trimming, except that an empty field keeps
// the password of an active link that has one. A link no longer active is replaced on
// save, so its old password keeps nothing: without a new one the link would be open.
std::variant<PublicLinkSettings, LinkPasswordError> linkSettingsFromForm(
    const LinkAccessForm& form, const std::optional<PublicLink>& shown, const QDateTime& now);

// Whether the field may stay empty to keep the link's password.
bool linkKeepsPassword(const std::optional<PublicLink>& shown, const QDateTime& now);

} // namespace korvane
