#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace korvane {

// Announced once for every task the service accepted whole.
struct UploadCompletion {
    QString taskId;
    QString driveId;
    QString parentId;
    // As sent; with the conflict mode "rename" the service may have stored another name.
    QString fileName;
    QString localPath;
    // None when the session transport ended without a completing answer.
    std::optional<QString> itemId;
    // Of a task that failed: the service's reason when it refused the file as it is (its
    // name, its size, the data-loss rules), so that sending it again unchanged is vain.
    std::optional<QString> refusal = std::nullopt;

    // "UploadCompletion(taskId=…, driveId=…, parentId=…, fileName=…, itemId=…)"
    QString toString() const;
    bool operator==(const UploadCompletion&) const = default;
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::UploadCompletion)
