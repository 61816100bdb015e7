/*
 * Switches between list and grid and remembers the choice. The constructor restores the stored
 * mode, taking any value other than "grid" as list; toggle() stores and publishes the opposite
 * one.
 */
#include "features/files/application/view_mode_cubit.h"

#include "features/files/data/files_log.h"
#include "platform_adapter/preferences.h"

namespace korvane {

ViewModeCubit::ViewModeCubit(Preferences& preferences, QObject* parent)
    : StateHolder(preferences.getString(kKey) == QStringLiteral("grid") ? ViewMode::grid : ViewMode::list, parent)
    , m_preferences(preferences)
{
}

void ViewModeCubit::toggle()
{
    const ViewMode next = state() == ViewMode::grid ? ViewMode::list : ViewMode::grid;
    // A failed write is only logged, so the view still switches.
    try {
        m_preferences.setString(kKey, next == ViewMode::grid ? QStringLiteral("grid") : QStringLiteral("list"));
    } catch (const std::exception& error) {
        qCWarning(lcFiles) << "Mode d'affichage non enregistre:" << error.what();
    }
    publish(next);
}

} // namespace korvane

#include "moc_view_mode_cubit.cpp"
