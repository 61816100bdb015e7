#pragma once

#include "shared_models/failure.h"

#include <QMetaObject>
#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace korvane {

class PasswordResetRequester;

// What the sign-in page needs of the session: its state as the page shows it, signing
// in and the password reset. Plain calls and a callback rather than the session holder
// itself, so that the page can be painted before the session holder exists (the first
// frame of a start) and be handed to it afterwards.
class SignInActions {
public:
    struct State {
        bool busy = false; // a sign-in is running
        bool authenticated = false;
        std::optional<Failure> error; // the last attempt's failure
    };

    virtual ~SignInActions() = default;

    virtual State state() const = 0;
    // Runs on its own; the outcome comes as a change of state.
    virtual void signIn(QString email, QString password, std::optional<QString> secondFactorCode) = 0;
    virtual PasswordResetRequester& passwordReset() = 0;
    // Calls `changed` after each change of state, for as long as `receiver` lives.
    virtual QMetaObject::Connection watch(QObject* receiver, std::function<void()> changed) = 0;
};

} // namespace korvane
