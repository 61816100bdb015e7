#pragma once

#include <QString>

namespace korvane {

class PathRules;

// Subtrees of the local mirror journal's paths. The journal holds paths exactly as the
// file system reported them, so comparisons are exact: no case folding, no
// normalisation, and only the preferred separator of the rules separates (a "/" inside
// a Windows path is an ordinary character).
//   with R a folder, Windows rules:
//   inSubtree(w, "R\\a\\b.txt", "R\\a") == true;  inSubtree(w, "R\\ab.txt", "R\\a") == false
//   rekeyed(w, "R\\a\\b", "R\\a\\", "R\\z") == "R\\z\\b"
namespace LocalMirrorPaths {

// What every path strictly below `path` begins with: `path` followed by one separator,
// or `path` itself when it already ends with one.
QString subtreePrefix(const PathRules& rules, const QString& path);
// `candidate` is `path` or lies below it.
bool inSubtree(const PathRules& rules, const QString& candidate, const QString& path);
// Where `candidate`, in the subtree of `oldPath`, goes when that subtree moves to
// `newPath`. Trailing separators of both are dropped before joining, so the result has
// exactly the separators of `candidate` below the moved folder.
QString rekeyed(const PathRules& rules, const QString& candidate, const QString& oldPath, const QString& newPath);
// The smallest text above every text that begins with `prefix`, which ends with the
// separator: the prefix with that separator raised by one. Texts in [prefix, bound)
// are exactly those that begin with the prefix, in SQLite's binary order too.
QString prefixUpperBound(const QString& prefix);

} // namespace LocalMirrorPaths

} // namespace korvane
