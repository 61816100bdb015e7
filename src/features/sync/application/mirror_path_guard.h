#pragma once

#include <QString>

namespace korvane {

class PathRules;

// The last check before the mirror writes: a path must lie in the sync folder both as
// text and once symbolic links are resolved, so that a link placed in the folder (or a
// server name that slipped through) cannot make the mirror write elsewhere.
class MirrorPathGuard {
public:
    MirrorPathGuard(const PathRules& rules, const QString& syncRoot);

    const QString& syncRoot() const { return m_root; }
    // The sync folder itself or a path below it.
    bool isWithinText(const QString& path) const;
    // isWithinText, and the path, or its nearest existing ancestor, resolves inside the
    // real sync folder. A dangling link counts as outside.
    bool allows(const QString& path) const;
    // Whether the mirror may delete what lies at the path: a path strictly below the
    // sync folder whose parent folder, links resolved, is inside the real sync folder.
    // The entry itself is not resolved: a link there is removed as a link, never
    // followed, so the caller must not descend into one.
    bool allowsRemoval(const QString& path) const;

private:
    bool resolvesInside(const QString& canonical) const;

    const PathRules& m_rules;
    QString m_root;
    QString m_canonicalRoot;
};

} // namespace korvane
