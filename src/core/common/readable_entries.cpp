#include "core/common/readable_entries.h"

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

} // namespace korvane::json
