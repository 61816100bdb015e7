#pragma once

#include <QCoroTask>
#include <QString>

class QIODevice;

namespace korvane {

// The bytes of one stored version of a file, for the outbox to recover a version that
// another client wrote and this client's content update replaced before anyone saw it.
// Errors arrive as Failures.
class ReplacedVersionSource {
public:
    virtual ~ReplacedVersionSource() = default;

    // Streams the version's bytes into the open sink as they arrive: a version is never
    // held whole in memory.
    virtual QCoro::Task<> fetchVersionContent(QString driveId, QString itemId, qint64 versionNumber, QIODevice* sink)
        = 0;

protected:
    ReplacedVersionSource() = default;
    ReplacedVersionSource(const ReplacedVersionSource&) = default;
    ReplacedVersionSource& operator=(const ReplacedVersionSource&) = default;
};

} // namespace korvane
