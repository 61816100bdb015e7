#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace korvane {

// The bytes of one stored version of a file, for the outbox to recover a version that
// another client wrote and this client's content update replaced before anyone saw it.
// Errors arrive as Failures.
class ReplacedVersionSource {
public:
    virtual ~ReplacedVersionSource() = default;

    virtual QCoro::Task<QByteArray> fetchVersionContent(QString driveId, QString itemId, qint64 versionNumber) = 0;

protected:
    ReplacedVersionSource() = default;
    ReplacedVersionSource(const ReplacedVersionSource&) = default;
    ReplacedVersionSource& operator=(const ReplacedVersionSource&) = default;
};

} // namespace korvane
