/*
 * Reads shares from JSON and answers questions about them. Share::fromJson accepts a recipients
 * array or a flat form and brings both to the same recipient list, so the accessors need only look
 * at the first entry. Absent optional values are kept as none, because isActive depends on knowing
 * what was sent.
 */
#include "features/sharing/domain/share.h"

#include "features/sharing/domain/sharing_json_fields.h"

#include <QJsonArray>
#include <QJsonValue>

namespace korvane {

QString ShareRecipientInfo::label() const
{
    return name && !name->isEmpty() ? *name : principalId;
}

ShareRecipientInfo ShareRecipientInfo::fromJson(const QJsonObject& object)
{
    ShareRecipientInfo info;
    info.principalType = SharePrincipalTypeMapping::fromServer(sharing_json::text(object, u"principalType"));
    info.principalId = sharing_json::text(object, u"principalId").value_or(QString());
    // The first key that holds a text wins, even an empty one, in which case label falls back to
    // the id. Later keys are then not read, so their types are not checked.
    for (QStringView key : { u"name", u"principalName", u"displayName" }) {
        if (std::optional<QString> name = sharing_json::text(object, key)) {
            info.name = std::move(name);
            break;
        }
    }
    info.acceptedAt = sharing_json::date(object, u"acceptedAt");
    return info;
}

SharePrincipalType Share::principalType() const
{
    return recipients.isEmpty() ? SharePrincipalType::unknown : recipients.first().principalType;
}

QString Share::principalId() const
{
    return recipients.isEmpty() ? QString() : recipients.first().principalId;
}

QString Share::principalName() const
{
    return recipients.isEmpty() ? QString() : recipients.first().label();
}

// Call this before acting on principalId: with no recipients the accessors return unknown and
// empty texts rather than failing.
bool Share::hasResolvableRecipient() const
{
    return !recipients.isEmpty() && recipients.first().principalType != SharePrincipalType::unknown
        && !recipients.first().principalId.isEmpty();
}

// The order matters: an explicit true wins even over a past expiry or a revocation date. Without
// the flag, any revocation date ends the share, even one later than now, and a share expiring
// exactly at now is already inactive.
bool Share::isActive(const QDateTime& now) const
{
    if (active)
        return *active;
    if (revokedAt)
        return false;
    return !expiresAt || *expiresAt > now;
}

Share Share::fromJson(const QJsonObject& object)
{
    Share share;
    share.id = sharing_json::text(object, u"id").value_or(QString());
    share.itemId = sharing_json::text(object, u"itemId").value_or(QString());
    // Entries that are not objects are skipped, but a mistyped member inside an entry throws and
    // rejects the share.
    const QJsonValue recipients = object.value(u"recipients");
    if (recipients.isArray()) {
        for (const QJsonValue& recipient : recipients.toArray()) {
            if (recipient.isObject())
                share.recipients.append(ShareRecipientInfo::fromJson(recipient.toObject()));
        }
    }
    // The flat form: the share object names its one principal itself.
    const QJsonValue flatType = object.value(u"principalType");
    // Used only when the array gave nothing, so a share that has both forms does not list its
    // principal twice. The same reader works because the flat members have the same names.
    if (share.recipients.isEmpty() && !flatType.isNull() && !flatType.isUndefined())
        share.recipients.append(ShareRecipientInfo::fromJson(object));
    share.permission = SharePermissionMapping::fromServer(sharing_json::text(object, u"permission"));
    share.inheritance = sharing_json::flag(object, u"inheritance").value_or(true);
    share.preset = SharePresetMapping::fromServer(sharing_json::text(object, u"preset"));
    const QJsonValue permissions = object.value(u"permissions");
    if (permissions.isArray()) {
        // Names that are unknown or not text are dropped, so a new right on the service does not
        // make the share unreadable. The set absorbs duplicates.
        for (const QJsonValue& name : permissions.toArray()) {
            if (!name.isString())
                continue;
            if (const std::optional<AtomicPermission> permission = AtomicPermissionMapping::fromServerName(name.toString()))
                share.permissions.insert(*permission);
        }
    }
    share.note = sharing_json::text(object, u"note");
    share.disableDownload = sharing_json::flag(object, u"disableDownload").value_or(false);
    // No default here: none sends isActive on to the dates, while false would end the share at
    // once.
    share.active = sharing_json::flag(object, u"active");
    share.expiresAt = sharing_json::date(object, u"expiresAt");
    share.revokedAt = sharing_json::date(object, u"revokedAt");
    return share;
}

} // namespace korvane
