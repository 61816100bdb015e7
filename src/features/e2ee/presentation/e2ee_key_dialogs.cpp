/*
 * Asks for a new key's label or for consent to revoke a key, each in a coroutine that resumes once
 * its dialog has given a result. An empty result is passed on as none by askNewKeyLabel and
 * becomes false in confirmKeyRevocation.
 */
#include "features/e2ee/presentation/e2ee_key_dialogs.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"

#include <QVariant>

namespace korvane {

QCoro::Task<std::optional<QString>> askNewKeyLabel(QWidget* context)
{
    auto* field = new AppTextField(AppTextFieldVariant::Text);
    field->setObjectName(QStringLiteral("keyLabelField"));
    field->setLabel(QStringLiteral("Libellé (optionnel)"));
    field->setHint(QStringLiteral("ex. : téléphone perso"));
    field->setAutofocus(true);
    // The buttons act on the dialog, so they are built in a callback that receives it. field is
    // captured as a bare pointer and must live as long as the dialog can be confirmed.
    AppDialog::ActionsBuilder actions = [field](AppDialog* dialog) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        QObject::connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        auto* generate = new AppButton(QStringLiteral("Générer"), AppButtonVariant::Primary);
        generate->setObjectName(QStringLiteral("generateButton"));
        // Shared by the button and the field's submitted signal, so both give the same text: "
        // perso " becomes "perso".
        const auto confirm = [dialog, field] { dialog->done(field->text().trimmed()); };
        QObject::connect(generate, &AppButton::clicked, dialog, confirm);
        QObject::connect(field, &AppTextField::submitted, dialog, confirm);
        return QList<QWidget*> { cancel, generate };
    };
    const QString title = QStringLiteral("Générer une nouvelle clé");
    const std::optional<QVariant> result = co_await AppDialog::show(context, title, field, std::move(actions));
    // Cancelling must stay distinct from confirming a blank field, which returns an empty text
    // below.
    if (!result)
        co_return std::nullopt;
    co_return result->toString();
}

QCoro::Task<bool> confirmKeyRevocation(QWidget* context)
{
    const QString title = QStringLiteral("Revoquer cette cle ?");
    const QString message = QStringLiteral("Les fichiers chiffres avec cette cle ne pourront plus etre dechiffres "
                                           "depuis cet appareil. Action irreversible.");
    const QString confirm = QStringLiteral("Révoquer");
    const std::optional<bool> answer = co_await AppDialog::destructiveConfirm(context, title, message, confirm);
    // No answer counts as a refusal, so nothing is revoked without an explicit yes.
    co_return answer.value_or(false);
}

} // namespace korvane
