#pragma once

#include "features/download/domain/download_task.h"
#include "features/upload/domain/upload_task.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class AppButton;
class AppIconButton;
struct TransferRow;

// The content of the transfers panel for the uploads and the downloads: the title, the
// summary of both, the bulk actions (retry and clear the failed ones only when there
// are any), then one row per upload and one per download, each list in the given
// order, scrolling when longer than the card. It shows and asks; the floating panel
// connects it to the queues.
class TransfersCard : public QWidget {
    Q_OBJECT
public:
    explicit TransfersCard(QWidget* parent = nullptr);

    void setTasks(const QList<UploadTask>& uploads, const QList<DownloadTask>& downloads = {});
    // The height the card needs to show every row.
    int fullHeight() const;

Q_SIGNALS:
    void retryAllRequested();
    void clearFailedRequested();
    void clearCompletedRequested();
    void closeRequested();
    void cancelRequested(const QString& taskId);
    void retryRequested(const QString& taskId);
    void removeRequested(const QString& taskId);
    void downloadCancelRequested(const QString& taskId);
    void downloadRetryRequested(const QString& taskId);
    void downloadRemoveRequested(const QString& taskId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    void addRow(const TransferRow& row);

    QWidget* m_header = nullptr;
    QLabel* m_summary = nullptr;
    AppButton* m_retryAll = nullptr;
    AppIconButton* m_clearFailed = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace korvane
