#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QFile;

namespace korvane {

// A name taken in a folder for a file being written: the final name, created empty and
// exclusively so that no other writer takes it, and its ".part" beside it.
struct ReservedFile {
    QString finalPath;
    QString partPath;
};

// Reserves the first free name among nameAt(0) ... nameAt(maxCounter) directly in
// `folder` (a canonical path). A name that is taken, a link or a folder is skipped, never
// written through; a name that would leave the folder throws. Throws when none is free.
ReservedFile reserveFreeFile(const QString& folder, const std::function<QString(int counter)>& nameAt, int maxCounter);

// Lets `fill` write the reserved ".part" file, then puts it in place of the final name in
// one step. On any failure both files are removed and the error is rethrown, so a failed
// write never leaves a short file under the final name. `what` names the file in errors.
QCoro::Task<QString> fillReservedFile(ReservedFile files, std::function<QCoro::Task<>(QFile*)> fill, QString what);

} // namespace korvane
