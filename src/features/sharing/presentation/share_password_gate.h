#pragma once

#include "shared_models/failure.h"

#include <QWidget>
#include <optional>

namespace korvane {

class AppButton;
class AppTextField;
class PublicFolderCubit;

// The text under the password field for a failed check: a refused password (401, 403)
// reads "Mot de passe incorrect"; a network failure or too many attempts say so, so
// the visitor does not doubt a right password.
QString sharePasswordErrorText(const Failure& failure, const QObject* context);

// Asks for the link password; the field's text is lost when the gate is rebuilt.
class SharePasswordGate : public QWidget {
    Q_OBJECT
public:
    SharePasswordGate(PublicFolderCubit& cubit, const std::optional<Failure>& failure, QWidget* parent = nullptr);

private:
    void submit();
    PublicFolderCubit& m_cubit;
    AppTextField* m_field;
    AppButton* m_button;
};

} // namespace korvane
