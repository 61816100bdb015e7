/*
 * Runs a write callback and turns a std::exception into a warning plus a redraw, which may be left
 * empty; other exception types still reach the caller.
 */
#include "features/settings/presentation/preference_write.h"

#include "features/settings/application/settings_log.h"

#include <exception>

namespace korvane {

void writePreference(const QString& what, const std::function<void()>& write, const std::function<void()>& redraw)
{
    try {
        write();
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Echec de l'enregistrement de la préférence" << what << ":" << error.what();
        if (redraw)
            redraw();
    }
}

} // namespace korvane
