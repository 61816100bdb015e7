#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace korvane {

// The small files the mirror keeps its state in (mappings, holds, folder owners) are
// replaced whole: written to "<name>.tmp", forced to the disk, renamed over the file, and
// the folder's list of names forced to the disk after the rename. Without that last step a
// power cut can bring the old file back (or none), and a mirror that forgot what it
// mapped takes its own files for new ones.
namespace DurableStoreFile {

// False when the file could not be written whole; the previous file is then left as it
// was and no temporary file stays behind.
bool replace(const QString& path, const QByteArray& bytes);
// Removes the file, durably too; true when nothing is left at the path.
bool remove(const QString& path);

// What a save did, in order, for whoever must see that each step was taken.
enum class Step {
    fileFlushed, // the temporary file's bytes are on the disk
    renamed, // the temporary file replaced the file
    removed, // the file was removed
    folderFlushed, // the folder's names are on the disk
};
using StepObserver = std::function<void(Step step, const QString& path)>;
// One observer for the process; none by default.
void setStepObserver(StepObserver observer);

} // namespace DurableStoreFile

} // namespace korvane
