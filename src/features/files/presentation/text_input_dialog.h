#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace korvane {

class AppDialog;

// Asks for one name (a new folder, a new document, a tag, a new name) and gives it back
// only once the file-name rules accept it: trimmed, never empty. The field checks the
// name as soon as the user has typed in it; Enter submits like the confirm button.
class TextInputDialog {
public:
    // Opens the dialog over the context's window and returns at once; the trimmed name
    // arrives with AppDialog::finished() as a QString, nothing when cancelled.
    static AppDialog* open(QWidget* context, const QString& confirmLabel, const QString& fieldLabel,
        const QString& title, const std::optional<QString>& initialValue = std::nullopt);
    // The same, finishing with the trimmed name, or nothing when the user cancels or
    // closes it from outside.
    static QCoro::Task<std::optional<QString>> show(QWidget* context, QString confirmLabel, QString fieldLabel,
        QString title, std::optional<QString> initialValue = std::nullopt);
};

} // namespace korvane
