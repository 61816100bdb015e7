#pragma once

#include "support/fake_service.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvane::test {

// The upload endpoints of the service, with state, on a FakeService: resumable sessions
// (slices checked against their Content-Range), single-request uploads, and the block
// store (check, content-addressed blocks verified against their hash, finalize). Each
// completed upload becomes one entry of files().
//
//   FakeService service(FakeService::Tls);
//   FakeUploadServer uploads(service);
//   ... upload ...
//   QCOMPARE(uploads.files().last().content, expected);
//
// With keepContent false (benchmarks of large files) nothing but sizes and hashes is
// kept. Hooks answer a request before the server does: return a response to take its
// place, or nothing to let the server answer.
class FakeUploadServer {
public:
    struct File {
        QString itemId;
        QString driveId;
        QString parentId;
        QString name;
        QString onConflict; // empty when none was sent
        QString transport; // "single", "session" or "blocks"
        qint64 size = 0;
        QByteArray sha256Hex;
        QByteArray content; // empty unless keepContent
        QString mimeType; // blocks only
    };
    struct Session {
        QString driveId;
        QString parentId;
        QString name;
        QString onConflict;
        qint64 totalSize = 0;
        QByteArray received;
        bool expired = false;
    };
    using Hook = std::function<std::optional<FakeResponse>(const RecordedRequest&)>;

    explicit FakeUploadServer(FakeService& service, bool keepContent = true);

    const QList<File>& files() const { return m_files; }
    QHash<QString, Session>& sessions() { return m_sessions; }
    // Hashes of the blocks the store holds, and their sizes.
    const QHash<QString, qint64>& blocks() const { return m_blockSizes; }
    void expireSession(const QString& sessionId);
    // Also answers the listing of a folder's children with the files stored in it (for
    // fixtures without a drive tree of their own).
    void serveChildListings(FakeService& service);

    void setSliceHook(Hook hook) { m_sliceHook = std::move(hook); }
    void setCheckHook(Hook hook) { m_checkHook = std::move(hook); }
    void setSmallUploadHook(Hook hook) { m_smallHook = std::move(hook); }
    // Told of each completed upload, as the service stores it (a drive's tree can take
    // the new file in).
    void setStoredHook(std::function<void(const File&)> hook) { m_storedHook = std::move(hook); }

private:
    FakeResponse createSession(const RecordedRequest& request);
    FakeResponse sessionStatus(const RecordedRequest& request);
    FakeResponse putSlice(const RecordedRequest& request);
    FakeResponse uploadSmall(const RecordedRequest& request);
    FakeResponse checkBlocks(const RecordedRequest& request);
    FakeResponse putBlock(const RecordedRequest& request);
    FakeResponse finalize(const RecordedRequest& request);
    QString addFile(File file, const QByteArray& content);

    bool m_keepContent;
    QList<File> m_files;
    QHash<QString, Session> m_sessions;
    QHash<QString, qint64> m_blockSizes;
    QHash<QString, QByteArray> m_blockContent;
    int m_nextSession = 1;
    int m_nextItem = 1;
    std::function<void(const File&)> m_storedHook;
    Hook m_sliceHook;
    Hook m_checkHook;
    Hook m_smallHook;
};

} // namespace korvane::test
