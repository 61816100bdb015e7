/*
 * Admits batches of up to 20 items at once, and a larger one on the third call in a row with the
 * same ids, unless the server listed nothing. The key and the count carry the earlier refusals
 * between calls; a small batch clears them.
 */
#include "features/sync/application/mass_deletion_guard.h"

#include "features/sync/domain/sync_log.h"

namespace korvane {

void MassDeletionGuard::reset()
{
    m_key.reset();
    m_count = 0;
}

bool MassDeletionGuard::admit(QStringList vanishedItemIds, bool serverListedNothing)
{
    if (vanishedItemIds.size() > threshold) {
        if (serverListedNothing) {
            reset();
            qCWarning(lcLocalSync) << "le serveur ne liste rien: aucune suppression locale";
            return false;
        }
        // The same ids may arrive in another order; sorting gives them one key.
        vanishedItemIds.sort();
        const QString batch = vanishedItemIds.join(QLatin1Char('|'));
        if (m_key == batch) {
            ++m_count;
        } else {
            m_key = batch;
            m_count = 1;
        }
        if (m_count < confirmations) {
            qCWarning(lcLocalSync) << vanishedItemIds.size() << "elements disparus du serveur, suppression differee ("
                                   << m_count << "/" << confirmations << ")";
            return false;
        }
        qCInfo(lcLocalSync) << "suppression massive confirmee:" << vanishedItemIds.size() << "elements";
    }
    reset();
    return true;
}

} // namespace korvane
