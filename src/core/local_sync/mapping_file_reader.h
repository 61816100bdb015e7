#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

// What a mirror's mapping file ("sync_mappings_<driveId>.json") holds, read in one pass in
// the text's order. The JSON library's reading in order looks each new name up among every
// name before it: a file of 100,000 paths took half a minute there, and the application reads
// it at each start. The text is checked as strictly as that library checks it (RFC 8259,
// well-formed UTF-8, no trailing comma or comment, a UTF-8 byte order mark allowed before it).
struct MappingFileText {
    // The top-level members other than "mappings", each as its JSON text, for a reader of
    // their own; a name given twice keeps its last value, as a parsed object keeps it.
    QHash<QString, QByteArray> members;
    // Set when the last "mappings" member is an object: its members whose value is a string,
    // in the text's order. A path given twice is listed twice; a parsed object keeps its
    // first place and its last value.
    std::optional<std::vector<std::pair<QString, QString>>> mappings;
};

// Nothing when the bytes are not JSON, or their top level is not an object.
std::optional<MappingFileText> readMappingFile(QByteArrayView bytes);

// The same, each path and item of "mappings" handed over as it is read, in views that last
// until the next one, instead of gathered: a reader that keeps them in a structure of its
// own copies nothing in between. A later "mappings" member makes the list start again
// (`restart`); whether the last one was an object is answered with the other members.
struct MappingFileOutline {
    QHash<QString, QByteArray> members;
    bool mappingsObject = false;
};
struct MappingFileVisitor {
    std::function<void(QStringView path, QStringView itemId)> mapping;
    std::function<void()> restart;
};
std::optional<MappingFileOutline> readMappingFile(QByteArrayView bytes, const MappingFileVisitor& visitor);

} // namespace korvane
