#pragma once

#include "features/admin/domain/sharing_policies.h"

#include <QCoroTask>

namespace korvane {

class HttpClient;

// The organization's sharing policies. Errors of the HTTP client arrive as their
// Failure; a payload of the wrong shape is a JsonFormatError.
class SharingPoliciesAdminDatasource {
public:
    explicit SharingPoliciesAdminDatasource(HttpClient& client);

    QCoro::Task<SharingPolicies> get();
    // The answer is the policies as the service now holds them.
    QCoro::Task<SharingPolicies> update(SharingPolicies policies);

private:
    HttpClient& m_client;
};

} // namespace korvane
