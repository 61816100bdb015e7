/*
 * Answers the antivirus and data-loss-prevention routes from four in-memory members that the tests
 * fill through the setters and add methods. The actions change those same members, so a later GET,
 * or the matching getter, shows their effect. Scans sit in a hash by item id, while rules and
 * findings are arrays searched from the front. Reading an object out of an array gives a copy, so
 * the handlers that change one must put it back. The handlers capture this, so the object must
 * outlive their use by the service.
 */
#include "support/fake_admin_scans.h"

namespace korvane::test {

namespace {

FakeResponse fakeScansNotFound(const QString& what)
{
    return FakeResponse::error(404, what, QStringLiteral("NOT_FOUND"));
}

} // namespace

FakeAdminScans::FakeAdminScans(FakeService& service)
{
    // The metrics go out as the bare body, not under "data" like the other GET answers here.
    service.on("GET", "/api/v1/admin/antivirus/metrics",
        [this](const RecordedRequest&) { return FakeResponse::json(200, m_metrics); });
    service.on("GET", "/api/v1/tenant/scans/:item/details", [this](const RecordedRequest& r) {
        const QString item = r.params.value(QStringLiteral("item"));
        return m_scans.contains(item) ? FakeResponse::data(m_scans.value(item)) : fakeScansNotFound("No such item");
    });
    service.on("POST", "/api/v1/admin/antivirus/rescan/:item",
        [this](const RecordedRequest& r) { return scanAction(r, false); });
    service.on("POST", "/api/v1/admin/antivirus/release/:item",
        [this](const RecordedRequest& r) { return scanAction(r, true); });
    service.on("GET", "/api/v1/tenant/dlp/rules", [this](const RecordedRequest&) { return FakeResponse::data(m_rules); });
    service.on("POST", "/api/v1/tenant/dlp/rules/:code/disable", [this](const RecordedRequest& r) { return disableRule(r); });
    service.on("DELETE", "/api/v1/tenant/dlp/rules/:code", [this](const RecordedRequest& r) { return deleteRule(r); });
    service.on("GET", "/api/v1/tenant/dlp/findings", [this](const RecordedRequest& r) { return listFindings(r); });
    service.on("PATCH", "/api/v1/tenant/dlp/findings/:id", [this](const RecordedRequest& r) { return updateFinding(r); });
}

FakeResponse FakeAdminScans::scanAction(const RecordedRequest& request, bool release)
{
    const QString item = request.params.value(QStringLiteral("item"));
    // Checked before the operator[] below, which would add an empty scan for an unknown item and
    // make its details route answer from then on.
    if (!m_scans.contains(item))
        return fakeScansNotFound("No such item");
    QJsonObject& scan = m_scans[item];
    // The two actions touch different members: a release leaves "status" as it was, and a rescan
    // leaves "quarantinedAt".
    if (release)
        scan.remove(QStringLiteral("quarantinedAt"));
    else
        scan.insert(QStringLiteral("status"), QStringLiteral("PENDING"));
    return FakeResponse::data(QJsonObject { { QStringLiteral("itemId"), item } });
}

// Returns the first rule with that code, or -1. addRule() accepts duplicates, and then the later
// ones are reached once the first is deleted.
int FakeAdminScans::ruleIndex(const QString& code) const
{
    for (int i = 0; i < m_rules.size(); ++i) {
        if (m_rules.at(i).toObject().value(u"code").toString() == code)
            return i;
    }
    return -1;
}

FakeResponse FakeAdminScans::disableRule(const RecordedRequest& request)
{
    const int index = ruleIndex(request.params.value(QStringLiteral("code")));
    if (index < 0)
        return fakeScansNotFound("No such rule");
    QJsonObject rule = m_rules.at(index).toObject();
    rule.insert(QStringLiteral("enabled"), false);
    // Without this the change would stay in the local copy, and the rules route would still show
    // the rule enabled.
    m_rules.replace(index, rule);
    return FakeResponse::data(rule);
}

FakeResponse FakeAdminScans::deleteRule(const RecordedRequest& request)
{
    const int index = ruleIndex(request.params.value(QStringLiteral("code")));
    if (index < 0)
        return fakeScansNotFound("No such rule");
    m_rules.removeAt(index);
    return FakeResponse::noContent();
}

FakeResponse FakeAdminScans::listFindings(const RecordedRequest& request) const
{
    const QString status = request.queryItem(QStringLiteral("status"));
    const QString severity = request.queryItem(QStringLiteral("severity"));
    QJsonArray matching;
    for (const QJsonValue& value : m_findings) {
        const QJsonObject finding = value.toObject();
        // A finding without a status counts as OPEN, so {"id": "f1"} matches status=OPEN, though
        // it is returned without the member. A missing severity has no such default and matches no
        // severity asked for. An empty filter lets everything through.
        if (!status.isEmpty() && finding.value(u"status").toString(QStringLiteral("OPEN")) != status)
            continue;
        if (!severity.isEmpty() && finding.value(u"severity").toString() != severity)
            continue;
        matching.append(finding);
    }
    return FakeResponse::data(matching);
}

FakeResponse FakeAdminScans::updateFinding(const RecordedRequest& request)
{
    const QString id = request.params.value(QStringLiteral("id"));
    for (int i = 0; i < m_findings.size(); ++i) {
        QJsonObject finding = m_findings.at(i).toObject();
        if (finding.value(u"id").toString() != id)
            continue;
        // The status is stored as received. If the body has none, the undefined value removes the
        // member, and listFindings() then counts the finding as OPEN.
        finding.insert(QStringLiteral("status"), request.jsonObject().value(u"status"));
        m_findings.replace(i, finding);
        return FakeResponse::data(finding);
    }
    return fakeScansNotFound("No such finding");
}

} // namespace korvane::test
