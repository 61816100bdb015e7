#pragma once

#include "features/upload/application/conflict_aware_enqueue.h"
#include "features/upload/application/duplicate_conflict_choice.h"

#include <QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QString>

class QWidget;

namespace korvane {

class AppDialog;

// Asks whether a file whose name already exists in the target folder is uploaded as
// well (renamed by the service) or left out, and how many such questions follow. A
// click on the dimmed background does not close it; Escape or a window closing under
// it count as "Annuler".
class DuplicateConflictDialog {
public:
    // The line under the title: the quoted name, the number of further conflicts when
    // there are any, and " existe déjà dans ce dossier.".
    static QString message(const QString& fileName, int remaining);
    static QString hint(const QString& fileName);

    // Opens the dialog over the context's window and returns at once; the result
    // arrives with AppDialog::finished() as a DuplicateConflictChoice.
    static AppDialog* open(QWidget* context, const QString& fileName, int remaining);
    static QCoro::Task<DuplicateConflictChoice> show(QWidget* context, QString fileName, int remaining);
    // The questions of a batch, asked over the page while it exists; a page gone before
    // or during a question answers nothing, which drops the whole batch.
    static ConflictAwareEnqueue::AskDuplicate askOver(QPointer<QWidget> page);
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::DuplicateConflictChoice)
