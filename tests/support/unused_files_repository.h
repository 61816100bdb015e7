/*
 * Stands in for a FilesRepository where the code under test needs an object to hold but should not
 * call it. The overrides share one throwing helper, so an unexpected call shows up as a
 * std::logic_error instead of a made-up answer.
 */
#pragma once

#include "shared_models/files_repository.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace korvane::test {

// For the local repository where the test never reaches the service (it does so only to
// hydrate folders): every call throws.
class UnusedFilesRepository final : public FilesRepository {
    // Being noreturn lets the overrides do without a return statement. They contain no co_await or
    // co_return, so they are plain functions and not coroutines: the exception leaves the call
    // itself and is not kept in a task until someone awaits it.
    [[noreturn]] static void unused() { throw std::logic_error("not used here"); }

public:
    QCoro::Task<DriveItem> getRoot(QString) override { unused(); }
    QCoro::Task<DriveItem> getItem(QString, QString) override { unused(); }
    QCoro::Task<ChildrenResult> listChildren(QString, QString, int, int) override { unused(); }
    QCoro::Task<DriveItem> createFolder(QString, QString, QString) override { unused(); }
    QCoro::Task<DriveItem> renameItem(QString, QString, QString) override { unused(); }
    QCoro::Task<DriveItem> moveItem(QString, QString, QString) override { unused(); }
    QCoro::Task<DriveItem> copyItem(QString, QString, std::optional<QString>, QString) override { unused(); }
    QCoro::Task<void> deleteItem(QString, QString) override { unused(); }
    QCoro::Task<BatchDeleteResult> batchDelete(QString, QStringList) override { unused(); }
    QCoro::Task<BatchOperationResult> batchMove(QString, QStringList, QString) override { unused(); }
    QCoro::Task<BatchOperationResult> batchCopy(QString, QStringList, QString) override { unused(); }
    QCoro::Task<DriveItem> updateContent(QString, QString, QString, std::optional<QString>) override { unused(); }
    QCoro::Task<DriveItem> createBlankDocument(QString, QString, QString, BlankDocumentType) override { unused(); }
};

} // namespace korvane::test
