/*
 * Turns the JSON answers of the public-link service into plain value structs, and works out what a
 * visitor may do from them. The four readers share a few small helpers that look up one member
 * each: texts, flags and sizes are strict and throw on a wrong type, while times and the members
 * of the permissions object are lenient. effectiveRights is a separate step that runs on metadata
 * already read, and it chooses between the permissions object and the older flags.
 */
#include "features/sharing/domain/public_link_metadata.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

#include <QJsonValue>

namespace korvane {

namespace {

// Absent or null: none; present with another type: the whole answer is unreadable.
std::optional<QString> publicText(const QJsonObject& object, QStringView key)
{
    // A missing key comes back from QJsonObject::value as undefined, which is not the same as
    // null, so both are tested before the type.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw json::JsonFormatError(QStringLiteral("%1: texte attendu").arg(key));
    return value.toString();
}

// Strict: the text "true" or the number 1 throws instead of being converted. Callers add value_or
// to settle what an absent flag means.
std::optional<bool> publicFlag(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        throw json::JsonFormatError(QStringLiteral("%1: booleen attendu").arg(key));
    return value.toBool();
}

// The type is tested before the conversion, so a size sent as text, such as "1024", throws here.
std::optional<qint64> publicSize(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw json::JsonFormatError(QStringLiteral("%1: nombre attendu").arg(key));
    return json::truncatedInt64(value);
}

// Times come only from ISO-8601 texts; any other type gives no time, never an error.
std::optional<QDateTime> publicTime(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

// The case is ignored but spaces are not: "FOLDER" is a folder, " folder" is not. An absent type
// means a file; a type that is not text throws.
bool isFolderType(const QJsonObject& object)
{
    const std::optional<QString> type = publicText(object, u"type");
    return type && type->toLower() == QLatin1String("folder");
}

// Unlike publicFlag, a mistyped value falls back instead of throwing, so one bad member inside
// permissions does not reject the whole answer.
bool lenientFlag(const QJsonObject& object, QStringView key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

// The two sources are not merged. With canCreate false and allowUpload true, create is off,
// because the object wins. Without the object, allowUpload true and disableDownload false give
// create and download.
PublicLinkRights effectiveRights(const PublicLinkMetadata& metadata)
{
    if (const std::optional<PublicLinkPermissions>& p = metadata.permissions) {
        return PublicLinkRights { .download = p->canDownload,
            .create = p->canCreate,
            .comment = p->canComment,
            .edit = p->canEdit,
            .remove = p->canDelete };
    }
    // The older flags have no counterpart for edit and remove, so both stay off on this path.
    return PublicLinkRights { .download = !metadata.disableDownload,
        .create = metadata.allowUpload,
        .comment = metadata.allowComment,
        .edit = false,
        .remove = false };
}

PublicLinkMetadata publicLinkMetadataFromJson(const QJsonObject& object)
{
    PublicLinkMetadata metadata;
    metadata.name = publicText(object, u"name").value_or(QStringLiteral("fichier"));
    // Two names are accepted for the same fact. Both are read before choosing, so a wrong type in
    // either throws. The first name wins when present: passwordRequired false with
    // requiresPassword true gives false.
    const std::optional<bool> passwordRequired = publicFlag(object, u"passwordRequired");
    const std::optional<bool> requiresPassword = publicFlag(object, u"requiresPassword");
    metadata.passwordRequired = passwordRequired ? *passwordRequired : requiresPassword.value_or(false);
    metadata.isFolder = isFolderType(object);
    metadata.disableDownload = publicFlag(object, u"disableDownload").value_or(false);
    metadata.allowUpload = publicFlag(object, u"allowUpload").value_or(false);
    metadata.allowComment = publicFlag(object, u"allowComment").value_or(false);
    // Anything but an object, such as null or an array, leaves permissions empty, and
    // effectiveRights then uses the older flags.
    const QJsonValue permissions = object.value(u"permissions");
    if (permissions.isObject()) {
        const QJsonObject p = permissions.toObject();
        // An empty object still counts as present: it gives canView true and the rest false, which
        // turns off every right in effectiveRights.
        metadata.permissions = PublicLinkPermissions { .canView = lenientFlag(p, u"canView", true),
            .canDownload = lenientFlag(p, u"canDownload", false),
            .canCreate = lenientFlag(p, u"canCreate", false),
            .canComment = lenientFlag(p, u"canComment", false),
            .canEdit = lenientFlag(p, u"canEdit", false),
            .canDelete = lenientFlag(p, u"canDelete", false) };
    }
    metadata.sizeBytes = publicSize(object, u"sizeBytes");
    metadata.mimeType = publicText(object, u"mimeType");
    metadata.expiresAt = publicTime(object, u"expiresAt");
    // An unknown state text reads as none, but a state that is not text throws in publicText.
    metadata.state = publicLinkStateFromServer(publicText(object, u"state"));
    // Read leniently, so another type is ignored. A blank name is also dropped, so sharedBy is
    // never an empty text when set.
    const QJsonValue sharedBy = object.value(u"sharedBy");
    if (sharedBy.isString() && !sharedBy.toString().trimmed().isEmpty())
        metadata.sharedBy = sharedBy.toString().trimmed();
    metadata.sharedAt = publicTime(object, u"sharedAt");
    return metadata;
}

// A missing token gives an empty sessionToken rather than an error, so a caller has to test for
// it.
PublicLinkSession publicLinkSessionFromJson(const QJsonObject& object)
{
    return PublicLinkSession { publicText(object, u"sessionToken").value_or(QString()),
        publicTime(object, u"expiresAt") };
}

// A missing name stays empty here, with no default word as in the link metadata.
PublicFolderEntry publicFolderEntryFromJson(const QJsonObject& object)
{
    PublicFolderEntry entry;
    entry.name = publicText(object, u"name").value_or(QString());
    entry.isFolder = isFolderType(object);
    entry.sizeBytes = publicSize(object, u"sizeBytes");
    entry.mimeType = publicText(object, u"mimeType");
    entry.modifiedAt = publicTime(object, u"modifiedAt");
    return entry;
}

PublicComment publicCommentFromJson(const QJsonObject& object)
{
    PublicComment comment;
    comment.authorName = publicText(object, u"authorName").value_or(QStringLiteral("Membre"));
    comment.message = publicText(object, u"message").value_or(QString());
    comment.createdAt = publicTime(object, u"createdAt");
    return comment;
}

} // namespace korvane
