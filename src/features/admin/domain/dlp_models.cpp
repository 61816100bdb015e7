/*
 * Parses DLP rules and findings from JSON, reading the identifying fields without a fallback and
 * filling the others with defaults.
 */
#include "features/admin/domain/dlp_models.h"

#include "core/common/json_reader.h"

namespace korvane {

DlpRule DlpRule::fromJson(const QJsonObject& object)
{
    DlpRule rule;
    // Must be read before the label, which falls back to it: a rule with code "R1" and no label is
    // shown as "R1".
    rule.code = json::string(object, u"code");
    rule.label = json::optString(object, u"label").value_or(rule.code);
    rule.enabled = json::boolean(object, u"enabled", true);
    rule.severity = json::string(object, u"severity", QStringLiteral("LOW"));
    rule.action = json::string(object, u"action", QStringLiteral("FLAG"));
    return rule;
}

DlpFinding DlpFinding::fromJson(const QJsonObject& object, const QDateTime& readAt)
{
    DlpFinding finding;
    finding.id = json::string(object, u"id");
    finding.itemId = json::string(object, u"itemId");
    finding.ruleCode = json::string(object, u"ruleCode");
    // The fallbacks repeat the member initializers of the struct; change both together, or parsed
    // and default-built findings will differ.
    finding.severity = json::string(object, u"severity", QStringLiteral("LOW"));
    finding.action = json::string(object, u"action", QStringLiteral("FLAG"));
    finding.matchCount = json::optTruncatedInt64(object, u"matchCount").value_or(0);
    finding.detectedAt = json::optDate(object, u"detectedAt").value_or(readAt);
    finding.status = json::string(object, u"status", QStringLiteral("OPEN"));
    return finding;
}

} // namespace korvane
