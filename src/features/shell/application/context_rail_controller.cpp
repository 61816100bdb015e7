/*
 * Combines a stored user choice with a count of open documents to decide whether the rail shows. A
 * toggle always signals; documents signal only when the count leaves or reaches 0.
 */
#include "features/shell/application/context_rail_controller.h"

#include "features/shell/application/shell_log.h"
#include "platform_adapter/preferences.h"

namespace korvane {

ContextRailController::ContextRailController(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    try {
        m_userCollapsed = m_preferences.getBool(preferenceKey).value_or(false);
    } catch (const PreferencesError& error) {
        qCInfo(lcShell) << "preference du panneau illisible:" << error.what();
    }
}

void ContextRailController::toggleUserCollapsed()
{
    m_userCollapsed = !m_userCollapsed;
    Q_EMIT changed();
    // Listeners have already heard of the flip, so a failed write does not undo it.
    try {
        m_preferences.setBool(preferenceKey, m_userCollapsed);
    } catch (const PreferencesError& error) {
        qCInfo(lcShell) << "preference du panneau non enregistree:" << error.what();
    }
}

void ContextRailController::pushDocument()
{
    // With two documents, only 0 to 1 signals, not 1 to 2.
    if (m_documentDepth++ == 0)
        Q_EMIT changed();
}

void ContextRailController::popDocument()
{
    if (m_documentDepth == 0)
        return;
    if (--m_documentDepth == 0)
        Q_EMIT changed();
}

} // namespace korvane

#include "moc_context_rail_controller.cpp"
