/*
 * Refreshes cached items one at a time through two virtual calls, hasUnsyncedLocalEdits and then
 * upsertItem, and collects the ids it left alone.
 */
#include "data_engine/local_drive_repository.h"

#include "data_engine/data_engine_log.h"

#include <exception>
#include <utility>

namespace korvane {

QCoro::Task<QSet<QString>> LocalDriveRepository::refreshUnlessEdited(QList<DriveItem> items)
{
    QSet<QString> edited;
    for (const DriveItem& item : items) {
        // The try sits inside the loop and also covers the question: if that fails, the item is
        // neither written nor reported as edited.
        try {
            QCoro::Task<bool> question = hasUnsyncedLocalEdits(item.id);
            const bool hasEdits = co_await std::move(question);
            if (hasEdits) {
                edited.insert(item.id);
                continue;
            }
            QCoro::Task<> write = upsertItem(item);
            co_await std::move(write);
        } catch (const std::exception& error) {
            qCWarning(lcDatabase) << "Element du cache non rafraichi:" << item.id << error.what();
        }
    }
    co_return edited;
}

} // namespace korvane
