#pragma once

#include "design_system/controls/outlined_box.h"
#include "features/upload/domain/upload_task.h"

#include <QList>

class QLabel;
class QScrollArea;

namespace korvane {

class AppButton;
class AppIconButton;
class Divider;
class RowListHost;
class TransferTaskTile;
struct TransferRow;

// The content of the transfers panel: the title, the summary of the upload tasks, the
// bulk actions (retry and clear the failed ones only when there are any), then one row
// per task in the given order, scrolling when longer than the card. It shows and asks;
// the floating panel connects it to the upload queue.
class TransfersCard : public OutlinedBox {
    Q_OBJECT
public:
    explicit TransfersCard(QWidget* parent = nullptr);

    void setTasks(const QList<UploadTask>& tasks);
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

private:
    QWidget* buildHeader();
    TransferTaskTile* createTile(const TransferRow& row, QWidget* parent);

    QWidget* m_header = nullptr;
    Divider* m_divider = nullptr;
    QLabel* m_summary = nullptr;
    AppButton* m_retryAll = nullptr;
    AppIconButton* m_clearFailed = nullptr;
    QScrollArea* m_scroll = nullptr;
    RowListHost* m_rows = nullptr;
};

} // namespace korvane
