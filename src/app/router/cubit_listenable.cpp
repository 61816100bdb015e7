/*
 * Relays the session holder's state signal as a plain changed(), without the state itself.
 */
#include "app/router/cubit_listenable.h"

#include "auth_session/auth_cubit.h"

namespace korvane {

CubitListenable::CubitListenable(AuthCubit& cubit, QObject* parent)
    : QObject(parent)
{
    connect(&cubit, &AuthCubit::stateChanged, this, &CubitListenable::changed);
}

} // namespace korvane

#include "moc_cubit_listenable.cpp"
