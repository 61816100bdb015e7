#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace korvane::test {

// The tenant's antivirus and data-loss-prevention endpoints, kept on a FakeService:
//   GET    /api/v1/admin/antivirus/metrics          metricsBody as set
//   GET    /api/v1/tenant/scans/:item/details        {"data": scan}, 404 unknown
//   POST   /api/v1/admin/antivirus/rescan/:item      200, the item's scan becomes PENDING
//   POST   /api/v1/admin/antivirus/release/:item     200, the item leaves quarantine
//   GET    /api/v1/tenant/dlp/rules                  {"data": [rule...]}
//   POST   /api/v1/tenant/dlp/rules/:code/disable    200, "enabled": false; 404 unknown
//   DELETE /api/v1/tenant/dlp/rules/:code            204; 404 unknown
//   GET    /api/v1/tenant/dlp/findings               {"data": [finding...]} of the asked
//                                                    "status" and, when given, "severity"
//   PATCH  /api/v1/tenant/dlp/findings/:id           {"status"} → 200; 404 unknown
class FakeAdminScans {
public:
    explicit FakeAdminScans(FakeService& service);

    void setMetricsBody(const QJsonObject& body) { m_metrics = body; }
    void addScan(const QString& itemId, const QJsonObject& scan) { m_scans.insert(itemId, scan); }
    QJsonObject scan(const QString& itemId) const { return m_scans.value(itemId); }
    void addRule(const QJsonObject& rule) { m_rules.append(rule); }
    QJsonArray rules() const { return m_rules; }
    void addFinding(const QJsonObject& finding) { m_findings.append(finding); }
    QJsonArray findings() const { return m_findings; }

private:
    FakeResponse scanAction(const RecordedRequest& request, bool release);
    FakeResponse disableRule(const RecordedRequest& request);
    FakeResponse deleteRule(const RecordedRequest& request);
    FakeResponse listFindings(const RecordedRequest& request) const;
    FakeResponse updateFinding(const RecordedRequest& request);
    int ruleIndex(const QString& code) const;

    QJsonObject m_metrics;
    QHash<QString, QJsonObject> m_scans;
    QJsonArray m_rules;
    QJsonArray m_findings;
};

} // namespace korvane::test
