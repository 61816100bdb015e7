#include "features/files/presentation/text_input_dialog.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/hidden_characters.h"
#include "features/files/domain/file_name_validator.h"

#include <QLineEdit>
#include <QPointer>
#include <QVariant>

namespace korvane {

namespace {

// The name the field stands for: the initial one while it is left as it was opened
// (hidden characters shown as marks), else what was typed without marks or hidden
// characters.
QString nameIn(AppTextField* field, const QString& initial)
{
    return nameFromEdit(initial, field->text());
}

// Shows the validator's message under the field; no message clears it.
bool acceptsName(AppTextField* field, const QString& initial)
{
    const std::optional<QString> error = FileNameValidator::validate(nameIn(field, initial));
    field->setErrorText(error.value_or(QString()));
    return !error;
}

void submitName(AppDialog* dialog, AppTextField* field, const QString& initial)
{
    if (!acceptsName(field, initial))
        return;
    const QString name = nameIn(field, initial).trimmed();
    // A name the rules accept may still trim to nothing: the dialog stays open.
    if (!name.isEmpty())
        dialog->done(name);
}

// The field and the actions of one dialog; the dialog takes both.
struct NameForm {
    AppTextField* field;
    AppDialog::ActionsBuilder actions;
};

NameForm nameForm(const QString& confirmLabel, const QString& fieldLabel, const std::optional<QString>& initialValue)
{
    auto* field = new AppTextField(AppTextFieldVariant::Text);
    field->setObjectName(QStringLiteral("textInputField"));
    field->setLabel(fieldLabel);
    const QString initial = initialValue.value_or(QString());
    field->setText(editableName(initial));
    if (field->lineEdit())
        showHiddenCharacters(field->lineEdit());
    field->setAutofocus(true);
    // Checked only once the user has typed, so an empty field does not open on an error.
    QObject::connect(field, &AppTextField::textChanged, field, [field, initial] { acceptsName(field, initial); });

    AppDialog::ActionsBuilder actions = [field, confirmLabel, initial](AppDialog* dialog) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        cancel->setObjectName(QStringLiteral("textInputCancel"));
        cancel->setSize(AppButtonSize::Medium);
        QObject::connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        auto* confirm = new AppButton(confirmLabel, AppButtonVariant::Primary);
        confirm->setObjectName(QStringLiteral("textInputConfirm"));
        confirm->setSize(AppButtonSize::Medium);
        QObject::connect(
            confirm, &AppButton::clicked, dialog, [dialog, field, initial] { submitName(dialog, field, initial); });
        QObject::connect(
            field, &AppTextField::submitted, dialog, [dialog, field, initial] { submitName(dialog, field, initial); });
        return QList<QWidget*> { cancel, confirm };
    };
    return NameForm { field, std::move(actions) };
}

} // namespace

AppDialog* TextInputDialog::open(QWidget* context, const QString& confirmLabel, const QString& fieldLabel,
    const QString& title, const std::optional<QString>& initialValue)
{
    NameForm form = nameForm(confirmLabel, fieldLabel, initialValue);
    return AppDialog::open(context, title, form.field, form.actions);
}

QCoro::Task<std::optional<QString>> TextInputDialog::show(
    QWidget* context, QString confirmLabel, QString fieldLabel, QString title, std::optional<QString> initialValue)
{
    NameForm form = nameForm(confirmLabel, fieldLabel, initialValue);
    const std::optional<QVariant> result = co_await AppDialog::show(context, title, form.field, form.actions);
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace korvane
