#pragma once

#include <QSet>
#include <QString>

namespace korvane {

// Names the service gives a second item under a taken name: the number goes before a
// file's extension ("a.txt" gives "a (2).txt") and after a folder's whole name.
QString numberedName(const QString& name, int n, bool folder = false);

// The name itself when it is not taken, else the first of "name (1)", "name (2)"...
// that is not (compared exactly, as the service compares names).
QString firstFreeName(const QString& name, const QSet<QString>& taken, bool folder = false);

} // namespace korvane
