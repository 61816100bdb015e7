#pragma once

#include <QString>

namespace korvane {

// Steps that make a written file survive a power cut and never land on a file that
// someone else put at its place meanwhile.
namespace DurableFile {

// Forces the file's bytes to the disk. False when the disk refused them; a file system
// that cannot flush at all counts as flushed, as nothing better can be done there.
bool flushToDisk(const QString& path);

// Forces the folder's list of names to the disk, so that a rename into it survives a
// power cut. Best effort: a folder that cannot be flushed stays as the kernel keeps it.
void flushFolderOf(const QString& path);

enum class Placement {
    placed, // `to` now holds what `from` held; `from` is gone
    occupied, // a file or folder already lies at `to`: both are left as they were
    failed, // nothing moved
};

// Moves `from` to `to` in one step that never replaces what lies at `to`, even when
// something appears there a moment before.
Placement placeWithoutReplacing(const QString& from, const QString& to);

} // namespace DurableFile

} // namespace korvane
