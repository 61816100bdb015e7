/*
 * Listens to the GUI application's state signal and emits each new state translated into an
 * AppLifecycleState. The current state is not emitted at construction.
 */
#include "features/security/presentation/gui_app_lifecycle_source.h"

#include <QGuiApplication>

namespace korvane {

namespace {

AppLifecycleState lifecycleStateOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    // Reached for a value outside the enum; the switch has no default, so compilers can warn when
    // a case is missing.
    return AppLifecycleState::inactive;
}

} // namespace

GuiAppLifecycleSource::GuiAppLifecycleSource(QObject* parent)
    : AppLifecycleSource(parent)
{
    // With no application, or one without a GUI, the cast gives null and nothing is connected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { Q_EMIT changed(lifecycleStateOf(state)); });
    }
}

} // namespace korvane

#include "moc_gui_app_lifecycle_source.cpp"
