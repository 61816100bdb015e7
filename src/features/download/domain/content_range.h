#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace korvane {

// The byte range a 206 answer carries: "bytes <first>-<last>/<complete length or *>".
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    std::optional<qint64> completeLength; // none for "*"

    qint64 length() const { return last - first + 1; }

    // Nothing for anything else than one well-formed byte range (first <= last, and
    // last below the complete length when one is given).
    static std::optional<ContentRange> parse(QStringView header);
};

} // namespace korvane
