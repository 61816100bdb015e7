#include "core/common/readable_entries.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace korvane::json {

namespace {
constexpr qsizetype kNotedIdLength = 80;
} // namespace

QString unreadableEntryNote(const QJsonValue& entry, const QString& reason)
{
    const QJsonValue id = entry.toObject().value(u"id");
    // An id is no secret, but one of any length would flood the log.
    if (id.isString())
        return QStringLiteral("id %1, %2").arg(id.toString().left(kNotedIdLength), reason);
    return reason;
}

QJsonArray folderEntriesOf(const QJsonObject& body)
{
    const QJsonValue data = body.value(u"data");
    if (data.isArray())
        return data.toArray();
    if (data.isObject() && data.toObject().value(u"items").isArray())
        return data.toObject().value(u"items").toArray();
    throw JsonFormatError(QStringLiteral("\"data\" is not a list"));
}

} // namespace korvane::json
