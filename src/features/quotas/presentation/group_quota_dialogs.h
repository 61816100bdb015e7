#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace korvane {

class GroupRepository;

struct GroupQuotaCreateResult {
    QString groupId;
    QString groupName;
    qint64 quotaBytes = 0;
};

// Picks a group without a quota and a size in Mo or Go. The groups are loaded each time
// the dialog opens, from the active organization.
class GroupQuotaCreateDialog {
public:
    struct Sources {
        GroupRepository& groups;
        std::function<QCoro::Task<std::optional<QString>>()> activeOrganizationId;
    };
    // Nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<GroupQuotaCreateResult>> show(
        QWidget* context, Sources sources, QSet<QString> excludedGroupIds);
};

// Changes a group's quota in whole Go; an invalid size keeps the dialog open.
class GroupQuotaEditDialog {
public:
    // The new quota in bytes; nothing when cancelled.
    static QCoro::Task<std::optional<qint64>> show(QWidget* context, QString groupName, qint64 quotaBytes);
};

} // namespace korvane
