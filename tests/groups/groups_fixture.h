/*
 * Starts a loopback service and stacks the group code on it: the fakes answer the requests, the
 * client sends them, and the datasources and the repository sit on the client. start() has to
 * succeed before a test touches a pointer, and the layers are built bottom up because each is made
 * from the one before. Tests then hand the repository to what they check.
 */
#pragma once

#include "features/groups/data/group_remote_datasource.h"
#include "features/groups/data/group_repository_impl.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "services/network/http_client.h"
#include "support/fake_groups.h"
#include "support/fake_organizations.h"
#include "support/fake_service.h"

#include <memory>

namespace korvane::test {

inline const QString kGroupsOrg = QStringLiteral("org-1");

// The group endpoints over the loopback fake, with the organizations fake for names
// and memberships.
struct GroupsFixture {
    // Declared first, so destroyed last: the client and the fakes are gone before it.
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeOrganizations> organizations;
    std::unique_ptr<FakeGroups> groups;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<OrganizationRemoteDatasource> organizationRemote;
    std::unique_ptr<GroupRemoteDatasource> remote;
    std::unique_ptr<GroupRepositoryImpl> repository;

    // False leaves the pointers null, so callers stop there.
    bool start()
    {
        if (!service.start())
            return false;
        organizations = std::make_unique<FakeOrganizations>(service);
        groups = std::make_unique<FakeGroups>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        organizationRemote = std::make_unique<OrganizationRemoteDatasource>(*client);
        remote = std::make_unique<GroupRemoteDatasource>(*client, *organizationRemote);
        repository = std::make_unique<GroupRepositoryImpl>(*remote);
        return true;
    }
};

} // namespace korvane::test
