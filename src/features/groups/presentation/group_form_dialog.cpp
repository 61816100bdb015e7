/*
 * Shows a form for a group's name and description in a dialog and suspends the caller until it
 * closes. The submit button and the name field's submitted signal run the same check, which either
 * sets an error on the name and leaves the dialog open, or closes it with a two-item list. The
 * coroutine then turns that list into a typed result. Nothing is saved here: that is left to the
 * caller.
 */
#include "features/groups/presentation/group_form_dialog.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/hidden_characters.h"

#include <QLineEdit>

#include <QVBoxLayout>
#include <QVariant>

namespace korvane {

namespace {

// The design system's dialogs are at most 560 pixels wide: the content asks for that.
constexpr int kGroupFormWidth = 480;

void submitGroupForm(AppDialog* dialog, AppTextField* name, AppTextField* description, const QString& initialName)
{
    // The field shows a name's hidden characters as marks: left as it was, the name
    // itself is sent back.
    const QString named = nameFromEdit(initialName, name->text());
    // An untouched name skips the trimming, so saving only a new description cannot alter spaces
    // at the name's ends. An edited name of three spaces trims to nothing and is refused below.
    const QString trimmed = named == initialName ? named : named.trimmed();
    if (trimmed.isEmpty()) {
        name->setErrorText(QStringLiteral("Le nom est obligatoire."));
        return;
    }
    // Counted in UTF-16 code units after trimming: 255 pass, 256 are refused, and a character
    // outside the basic plane counts for two.
    if (trimmed.size() > GroupFormDialog::kMaxNameLength) {
        name->setErrorText(QStringLiteral("Le nom est trop long (255 max)."));
        return;
    }
    dialog->done(QVariantList { trimmed, description->text().trimmed() });
}

} // namespace

QCoro::Task<std::optional<GroupFormResult>> GroupFormDialog::show(QWidget* context, std::optional<OrgGroup> initial)
{
    const bool editing = initial.has_value();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("groupForm"));
    content->setMinimumWidth(kGroupFormWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* name = new AppTextField(AppTextFieldVariant::Text, content);
    name->setObjectName(QStringLiteral("groupFormName"));
    name->setLabel(QStringLiteral("Nom"));
    name->setHint(QStringLiteral("Ex. Finance"));
    name->setAutofocus(true);
    column->addWidget(name);
    auto* description = new AppTextField(AppTextFieldVariant::Multiline, content);
    description->setObjectName(QStringLiteral("groupFormDescription"));
    description->setLabel(QStringLiteral("Description (facultatif)"));
    description->setHint(QStringLiteral("Departement, equipe…"));
    column->addWidget(description);
    // The raw name is kept beside the field, which receives only its editable form;
    // submitGroupForm needs both to tell an untouched name from an edited one.
    const QString initialName = initial ? initial->name : QString();
    if (initial) {
        name->setText(editableName(initialName));
        description->setText(initial->description.value_or(QString()));
    }
    if (name->lineEdit())
        showHiddenCharacters(name->lineEdit());
    QObject::connect(name, &AppTextField::textChanged, name, [name] { name->setErrorText({}); });

    AppDialog* dialog = AppDialog::open(context,
        editing ? QStringLiteral("Modifier le groupe") : QStringLiteral("Nouveau groupe"), content,
        [name, description, editing, initialName](AppDialog* owner) {
            auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
            cancel->setObjectName(QStringLiteral("groupFormCancel"));
            QObject::connect(cancel, &AppButton::clicked, owner, [owner] { owner->dismiss(); });
            auto* submit = new AppButton(
                editing ? QStringLiteral("Enregistrer") : QStringLiteral("Créer"), AppButtonVariant::Primary);
            submit->setObjectName(QStringLiteral("groupFormSubmit"));
            QObject::connect(submit, &AppButton::clicked, owner,
                [owner, name, description, initialName] { submitGroupForm(owner, name, description, initialName); });
            QObject::connect(name, &AppTextField::submitted, owner,
                [owner, name, description, initialName] { submitGroupForm(owner, name, description, initialName); });
            return QList<QWidget*> { cancel, submit };
        });
    const std::optional<QVariant> result = co_await AppDialog::resultOf(dialog);
    // Only the list built by submitGroupForm counts as an answer; a dialog closed in another way
    // gives the caller nothing.
    if (!result || result->typeId() != QMetaType::QVariantList)
        co_return std::nullopt;
    const QVariantList values = result->toList();
    // The positions follow the list passed to done(): name at 0, description at 1. An empty
    // description becomes an absent one.
    GroupFormResult form { values.at(0).toString(), std::nullopt };
    const QString text = values.at(1).toString();
    if (!text.isEmpty())
        form.description = text;
    co_return form;
}

} // namespace korvane
