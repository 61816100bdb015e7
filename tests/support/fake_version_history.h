#pragma once

#include "support/fake_service.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The stored versions of a drive's files, as the service keeps them: version 1 when a
// file is made, one more each time its bytes are replaced, every one kept. A fake that
// replaces bytes records it here and puts currentVersion() in the item's JSON.
//
//   FakeVersionHistory versions(QStringLiteral("d1"));
//   versions.start(itemId, "v1 bytes");
//   versions.replace(itemId, "v2 bytes");   // 2
//   versions.serve(service);
namespace korvane::test {

class FakeVersionHistory {
public:
    explicit FakeVersionHistory(QString driveId);

    // Version 1 of a new item. The size stands for bytes a test did not give.
    void start(const QString& itemId, const QByteArray& content, qint64 size = -1, const QDateTime& at = {});
    // The number of the new current version.
    qint64 replace(const QString& itemId, const QByteArray& content, const QDateTime& at = {});
    // 0 for an item without versions.
    qint64 currentVersion(const QString& itemId) const;
    void forget(const QString& itemId);

    // ".../items/:itemId/versions" (newest first, at most "size", as {"data": [...]}) and
    // ".../items/:itemId/versions/:versionNumber/content" (the raw bytes; 404 for a
    // version the item never had).
    void serve(FakeService& service) const;

private:
    struct Version {
        QByteArray content;
        qint64 size = 0;
        QDateTime createdAt;
    };

    FakeResponse list(const RecordedRequest& request) const;
    FakeResponse content(const RecordedRequest& request) const;

    QString m_driveId;
    QHash<QString, QList<Version>> m_versions; // by item, version n at index n - 1
};

} // namespace korvane::test
