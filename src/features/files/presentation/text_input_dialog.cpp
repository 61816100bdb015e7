#include "features/files/presentation/text_input_dialog.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "features/files/domain/file_name_validator.h"

#include <QPointer>
#include <QVariant>

namespace korvane {

namespace {

// Shows the validator's message under the field; no message clears it.
bool acceptsName(AppTextField* field)
{
    const std::optional<QString> error = FileNameValidator::validate(field->text());
    field->setErrorText(error.value_or(QString()));
    return !error;
}

void submitName(AppDialog* dialog, AppTextField* field)
{
    if (!acceptsName(field))
        return;
    const QString name = field->text().trimmed();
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
    field->setText(initialValue.value_or(QString()));
    field->setAutofocus(true);
    // Checked only once the user has typed, so an empty field does not open on an error.
    QObject::connect(field, &AppTextField::textChanged, field, [field] { acceptsName(field); });

    AppDialog::ActionsBuilder actions = [field, confirmLabel](AppDialog* dialog) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        cancel->setObjectName(QStringLiteral("textInputCancel"));
        cancel->setSize(AppButtonSize::Medium);
        QObject::connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        auto* confirm = new AppButton(confirmLabel, AppButtonVariant::Primary);
        confirm->setObjectName(QStringLiteral("textInputConfirm"));
        confirm->setSize(AppButtonSize::Medium);
        QObject::connect(confirm, &AppButton::clicked, dialog, [dialog, field] { submitName(dialog, field); });
        QObject::connect(field, &AppTextField::submitted, dialog, [dialog, field] { submitName(dialog, field); });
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
