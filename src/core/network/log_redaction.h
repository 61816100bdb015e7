#pragma once

#include <QString>

namespace korvane {

// A request path fit for a log line: the segment after "public", "f" or "by-token" (a
// link or invitation token) becomes "***"; a query is dropped.
QString redactPathForLog(const QString& path);

} // namespace korvane
