/*
 * Lets a screen open a drive file or its cached copy, with the messages shown on a given widget.
 * Each function pairs the opener with a new snackbar feedback; one returns the task for its caller
 * to await, the others run it detached. The opener travels as a shared pointer held by a coroutine
 * until the attempt ends.
 */
#include "features/opener/presentation/file_open_starter.h"

#include "core/common/fire_and_forget.h"
#include "features/opener/application/file_opener.h"
#include "features/opener/presentation/snackbar_open_feedback.h"

namespace korvane {

namespace {

// The parameters are taken by value so that they live in the coroutine frame: this keeps the
// opener alive while its own member coroutine is suspended.
QCoro::Task<> openCachedKeepingOpener(
    std::shared_ptr<FileOpener> opener, QString name, QString itemId, std::shared_ptr<FileOpenFeedback> feedback)
{
    co_await opener->openCachedById(std::move(name), std::move(itemId), std::move(feedback));
}

} // namespace

QCoro::Task<> openFileWithFeedback(std::shared_ptr<FileOpener> opener, QWidget* context, DriveItem item)
{
    std::shared_ptr<FileOpenFeedback> feedback = std::make_shared<SnackbarOpenFeedback>(context);
    co_await opener->open(std::move(item), std::move(feedback));
}

void startFileOpen(std::shared_ptr<FileOpener> opener, QWidget* context, const DriveItem& item)
{
    // The item is copied into the coroutine's parameter, so the caller's reference need not
    // outlive this call.
    fireAndForget(openFileWithFeedback(std::move(opener), context, item), QStringLiteral("ouverture d'un fichier"));
}

void startCachedFileOpen(
    std::shared_ptr<FileOpener> opener, QWidget* context, const QString& name, const QString& itemId)
{
    fireAndForget(
        openCachedKeepingOpener(std::move(opener), name, itemId, std::make_shared<SnackbarOpenFeedback>(context)),
        QStringLiteral("ouverture d'une copie locale"));
}

} // namespace korvane
