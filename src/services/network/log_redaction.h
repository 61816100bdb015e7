#pragma once

#include <QString>

namespace korvane {

// A request or page path fit for a log line: the segment after "public", "f",
// "by-token", "p" or "share" (a link or invitation token) becomes "***"; a query (a
// folder path inside a link) is dropped.
QString redactPathForLog(const QString& path);

} // namespace korvane
