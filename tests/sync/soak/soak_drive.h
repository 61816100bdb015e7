#pragma once

#include "support/fake_delta_journal.h"
#include "support/fake_service.h"
#include "support/fake_version_history.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace korvane::test {

// One drive on the loopback fake service, with state, as every sync client of the soak
// sees it: the children listings and contents the mirror pulls, the change journal the
// cycle pulls, and the edits clients send (folder creation, single-request upload,
// content replacement, move or rename, deletion), each of which lands in the journal.
// Every content a file held is kept as one of its versions.
// Names are unique per folder: an upload under a taken name gets " (n)" as the service's
// "rename" answer does; a move onto a taken name is refused with 409.
class SoakDrive {
public:
    SoakDrive(FakeService& service, QString driveId);

    const QString& driveId() const { return m_journal.driveId(); }
    static QString rootId() { return QStringLiteral("root"); }

    // Every file below the root, by its path from the root, to its bytes.
    QMap<QString, QByteArray> files() const;
    int editsApplied() const { return m_edits; }
    // Each upload is answered that much later, as over a real network.
    void setUploadDelay(int ms) { m_uploadDelayMs = ms; }
    // The lines files held when a user's deletion took them off the service: the only
    // lines besides those a user deleted on disk that may be missing at the end.
    const QSet<QByteArray>& deletedLines() const { return m_deletedLines; }

private:
    struct Node {
        QString id;
        QString parentId;
        QString name;
        bool folder = false;
        QByteArray content;
        qint64 version = 1;
    };

    QJsonObject itemJson(const Node& node) const;
    void journalPut(const Node& node);
    bool nameTaken(const QString& parentId, const QString& name, const QString& except = {}) const;
    QString freeName(const QString& parentId, const QString& name) const;
    void removeSubtree(const QString& id);
    QString pathOf(const QString& id) const;

    FakeResponse children(const RecordedRequest& request) const;
    FakeResponse content(const RecordedRequest& request) const;
    FakeResponse createFolder(const RecordedRequest& request);
    FakeResponse upload(const RecordedRequest& request);
    FakeResponse replaceContent(const RecordedRequest& request);
    FakeResponse patch(const RecordedRequest& request);
    FakeResponse remove(const RecordedRequest& request);

    FakeDeltaJournal m_journal;
    FakeVersionHistory m_versions;
    QHash<QString, Node> m_nodes;
    QHash<QString, QList<QString>> m_children; // in creation order
    int m_nextId = 0;
    int m_edits = 0;
    int m_uploadDelayMs = 0;
    QSet<QByteArray> m_deletedLines;
};

} // namespace korvane::test
