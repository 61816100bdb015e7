#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

namespace korvane {

// One organization the user may work in, by the drive that opens it.
struct OrganizationWorkspace {
    QString driveId;
    QString name;

    bool operator==(const OrganizationWorkspace&) const = default;
};

// How a page that needs an organization makes one the working context: the user's
// organizations, and opening one as the active drive (true once it is the active one).
// Either may be empty, and then nothing is offered.
struct OrganizationSwitch {
    std::function<QCoro::Task<QList<OrganizationWorkspace>>()> organizations;
    std::function<QCoro::Task<bool>(QString driveId)> open;

    explicit operator bool() const { return organizations && open; }
};

} // namespace korvane
