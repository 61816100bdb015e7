/*
 * Reads one group from the service's JSON. Missing keys and nulls fall back to defaults, while a
 * value of the wrong type throws, so a half-read group never reaches the caller.
 */
#include "features/groups/domain/org_group.h"

#include "core/common/iso_date.h"
#include "core/common/json_reader.h"

#include <QJsonValue>

namespace korvane {

namespace {

// Absent for a missing key or null; a value of another type than text fails the read.
std::optional<QString> groupText(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw json::JsonFormatError(QStringLiteral("group field %1 is not a text").arg(key));
    return value.toString();
}

} // namespace

OrgGroup OrgGroup::fromJson(const QJsonObject& object)
{
    OrgGroup group;
    group.id = groupText(object, u"id").value_or(QString());
    // The default covers a missing or null name only; a name sent as "" stays empty.
    group.name = groupText(object, u"name").value_or(kUnnamed);
    // Trimmed before the test: "  Ops " is kept as "Ops", and a description of spaces alone stays
    // absent, like a missing one.
    const QString description = groupText(object, u"description").value_or(QString()).trimmed();
    if (!description.isEmpty())
        group.description = description;
    const QJsonValue count = object.value(u"memberCount");
    if (!count.isUndefined() && !count.isNull()) {
        if (!count.isDouble())
            throw json::JsonFormatError(QStringLiteral("group field memberCount is not a number"));
        // A number that gives no 64-bit integer counts as 0 rather than failing the group.
        group.memberCount = json::truncatedInt64(count).value_or(0);
    }
    const std::optional<QString> created = groupText(object, u"createdAt");
    if (created && !created->isEmpty()) {
        group.createdAt = parseIsoDateTime(*created);
    }
    return group;
}

} // namespace korvane
