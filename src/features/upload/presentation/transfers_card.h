#pragma once

#include "features/upload/domain/upload_task.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class AppButton;
class AppIconButton;

// The content of the transfers panel for a list of tasks: the title, the summary, the
// bulk actions (retry and clear the failed ones only when there are any), then one row
// per task in the given order, scrolling when longer than the card. It shows and asks;
// the floating panel connects it to the queue.
class TransfersCard : public QWidget {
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();

    QWidget* m_header = nullptr;
    QLabel* m_summary = nullptr;
    AppButton* m_retryAll = nullptr;
    AppIconButton* m_clearFailed = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace korvane
