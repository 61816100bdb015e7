/*
 * Builds paths in three families: organization paths carry the organization's id, while tenant and
 * admin paths carry none. Each text argument goes through segment(), whose ValidationFailure is
 * left to reach the caller, so no partial path is returned. Builders without arguments return
 * fixed text and cannot refuse anything. The prefixes are written out in each builder, so a change
 * of API version or of a parent path must be made in every builder below it.
 */
#include "shared_models/api_routes.h"

// The organizations' and their administrators' routes: members, groups, quotas,
// policies, scans, data-loss rules and webhooks.

namespace korvane {

QString ApiRoutes::tenantQuotaSummary()
{
    return QStringLiteral("/api/v1/tenant/quotas/summary");
}

QString ApiRoutes::orgMembers(QStringView organizationId)
{
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/members");
}

QString ApiRoutes::orgMember(QStringView organizationId, QStringView userId)
{
    // The slash after "members" belongs to the literal because segment() returns only the encoded
    // id. Ids "o1" and "u1" give "/api/v1/organizations/o1/members/u1".
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/members/")
        + segment(userId);
}

QString ApiRoutes::orgMembersLeave(QStringView organizationId)
{
    // The fixed word "leave" stands where orgMember() puts a user id, and no user id is passed.
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/members/leave");
}

QString ApiRoutes::orgInvitations(QStringView organizationId)
{
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/invitations");
}

QString ApiRoutes::orgGroups(QStringView organizationId)
{
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/groups");
}

QString ApiRoutes::orgGroup(QStringView organizationId, QStringView groupId)
{
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/groups/")
        + segment(groupId);
}

QString ApiRoutes::orgGroupMembers(QStringView organizationId, QStringView groupId)
{
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/groups/")
        + segment(groupId) + QStringLiteral("/members");
}

QString ApiRoutes::orgGroupMember(QStringView organizationId, QStringView groupId, QStringView userId)
{
    // Each id is encoded before it is joined, never the finished path, whose own slashes would
    // otherwise be encoded too. Ids "o1", "g1" and "u1" give
    // "/api/v1/organizations/o1/groups/g1/members/u1".
    return QStringLiteral("/api/v1/organizations/") + segment(organizationId) + QStringLiteral("/groups/")
        + segment(groupId) + QStringLiteral("/members/") + segment(userId);
}

QString ApiRoutes::scanDetails(QStringView id)
{
    // The id sits in the middle, with "details" after it; an empty id would leave
    // "scans//details", which segment() prevents by throwing.
    return QStringLiteral("/api/v1/tenant/scans/") + segment(id) + QStringLiteral("/details");
}

QString ApiRoutes::adminAntivirusRescan(QStringView id)
{
    // The action comes before the id here, the reverse of tenant paths such as
    // tenantWebhookTest(), so the two forms are not interchangeable.
    return QStringLiteral("/api/v1/admin/antivirus/rescan/") + segment(id);
}

QString ApiRoutes::adminAntivirusRelease(QStringView id)
{
    return QStringLiteral("/api/v1/admin/antivirus/release/") + segment(id);
}

QString ApiRoutes::tenantWebhookDeliveryReplay(QStringView webhookId, QStringView deliveryId)
{
    // Extends the path of tenantWebhookDeliveries(): "w1" and "d1" give
    // "/api/v1/tenant/webhooks/w1/deliveries/d1/replay".
    return QStringLiteral("/api/v1/tenant/webhooks/") + segment(webhookId) + QStringLiteral("/deliveries/")
        + segment(deliveryId) + QStringLiteral("/replay");
}

QString ApiRoutes::myOrganizations()
{
    // Lies under "me" and not under "organizations", so it needs no id.
    return QStringLiteral("/api/v1/me/organizations");
}

QString ApiRoutes::tenantQuotas()
{
    return QStringLiteral("/api/v1/tenant/quotas");
}

QString ApiRoutes::tenantQuotasBreakdown()
{
    return QStringLiteral("/api/v1/tenant/quotas/breakdown");
}

QString ApiRoutes::tenantGroupQuotas()
{
    return QStringLiteral("/api/v1/tenant/quotas/groups");
}

QString ApiRoutes::tenantGroupQuota(QStringView groupId)
{
    // An empty group id throws here instead of giving the list's path with a slash at its end.
    return QStringLiteral("/api/v1/tenant/quotas/groups/") + segment(groupId);
}

QString ApiRoutes::tenantWatermarkSettings()
{
    return QStringLiteral("/api/v1/tenant/watermark-settings");
}

QString ApiRoutes::adminSharingPolicies()
{
    return QStringLiteral("/api/v1/admin/policies/sharing");
}

QString ApiRoutes::adminAntivirusMetrics()
{
    return QStringLiteral("/api/v1/admin/antivirus/metrics");
}

QString ApiRoutes::tenantDlpRules()
{
    return QStringLiteral("/api/v1/tenant/dlp/rules");
}

QString ApiRoutes::tenantDlpRule(QStringView code)
{
    return QStringLiteral("/api/v1/tenant/dlp/rules/") + segment(code);
}

QString ApiRoutes::tenantDlpRuleDisable(QStringView code)
{
    // Adds an action below the path tenantDlpRule() gives for the same code, so both must keep the
    // same prefix.
    return QStringLiteral("/api/v1/tenant/dlp/rules/") + segment(code) + QStringLiteral("/disable");
}

QString ApiRoutes::tenantDlpFindings()
{
    return QStringLiteral("/api/v1/tenant/dlp/findings");
}

QString ApiRoutes::tenantDlpFinding(QStringView findingId)
{
    return QStringLiteral("/api/v1/tenant/dlp/findings/") + segment(findingId);
}

QString ApiRoutes::tenantWebhooks()
{
    return QStringLiteral("/api/v1/tenant/webhooks");
}

QString ApiRoutes::tenantWebhookEvents()
{
    // The word "events" takes the position of a webhook id in tenantWebhook(), so the two paths
    // have the same shape.
    return QStringLiteral("/api/v1/tenant/webhooks/events");
}

QString ApiRoutes::tenantWebhook(QStringView webhookId)
{
    return QStringLiteral("/api/v1/tenant/webhooks/") + segment(webhookId);
}

QString ApiRoutes::tenantWebhookTest(QStringView webhookId)
{
    return QStringLiteral("/api/v1/tenant/webhooks/") + segment(webhookId) + QStringLiteral("/test");
}

QString ApiRoutes::tenantWebhookRegenerateSecret(QStringView webhookId)
{
    return QStringLiteral("/api/v1/tenant/webhooks/") + segment(webhookId) + QStringLiteral("/regenerate-secret");
}

QString ApiRoutes::tenantWebhookDeliveries(QStringView webhookId)
{
    return QStringLiteral("/api/v1/tenant/webhooks/") + segment(webhookId) + QStringLiteral("/deliveries");
}

} // namespace korvane
