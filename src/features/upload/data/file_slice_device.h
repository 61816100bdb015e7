#pragma once

#include "features/upload/data/file_fingerprint.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <atomic>
#include <memory>

namespace korvane {

// Set when a slice device found its file changed; shared by the devices made for the
// sends of one request (a replay opens a new one) and read by the caller afterwards.
struct SliceReadState {
    std::atomic<bool> fileChanged { false };
};

// A random-access, read-only view of the bytes [offset, offset + length) of a file, so
// that a request body streams from disk. The file must stay the version the caller
// fingerprinted: a read that comes up short, or a different fingerprint before the last
// bytes are handed out, fails the read (the request then ends without its last bytes,
// so the service never takes a mix of two versions) and marks the shared state.
class FileSliceDevice : public QIODevice {
public:
    FileSliceDevice(
        QString path, qint64 offset, qint64 length, FileFingerprint expected, std::shared_ptr<SliceReadState> state);

    // Read-only; fails (and marks the state) when the file is no longer as expected.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    qint64 fail();
    bool stillExpected() const;

    QFile m_file;
    qint64 m_offset;
    qint64 m_length;
    FileFingerprint m_expected;
    std::shared_ptr<SliceReadState> m_state;
};

} // namespace korvane
