#pragma once

#include <QString>

namespace korvane {

// An id for display: whole under 13 characters, else its first 8, "…" and its last 4.
QString shortPrincipalId(const QString& id);

} // namespace korvane
