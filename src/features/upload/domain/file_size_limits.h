#pragma once

#include <QJsonObject>
#include <QString>

namespace korvane {

// The administrator's caps on uploaded files per category, in bytes; 0 means no limit.
struct FileSizeLimits {
    qint64 imageMaxBytes = 0;
    qint64 pdfMaxBytes = 0;
    qint64 officeMaxBytes = 0;
    qint64 audioMaxBytes = 0;
    qint64 videoMaxBytes = 0;
    qint64 archiveMaxBytes = 0;
    qint64 otherMaxBytes = 0;

    // Keys of the same names; a number is truncated to an integer, an absent or null
    // key gives 0. Throws json::JsonFormatError for any other value, a number beyond
    // the 64-bit range included.
    static FileSizeLimits fromJson(const QJsonObject& json);

    // The limit of the name's category, by its extension in lower case (the text after
    // the last "."); a name without one falls under "other".
    qint64 maxBytesFor(const QString& fileName) const;

    bool operator==(const FileSizeLimits&) const = default;
};

} // namespace korvane
