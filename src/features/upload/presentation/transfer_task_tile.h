#pragma once

#include "features/upload/presentation/transfer_row.h"

#include <QWidget>

class QLabel;

namespace korvane {

// One task of the transfers panel: its status icon, its name, a thin progress bar while
// it runs, the subtitle, and the actions its status allows. The name and the subtitle
// are plain text.
class TransferTaskTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatusIconSize = 22;
    static constexpr int kActionWidth = 32;

    explicit TransferTaskTile(const TransferRow& row, QWidget* parent = nullptr);

    const TransferRow& row() const { return m_row; }
    // Shows the task's new state, keeping the row and what did not change.
    void setRow(const TransferRow& row);

Q_SIGNALS:
    void cancelRequested(const QString& taskId);
    void retryRequested(const QString& taskId);
    void removeRequested(const QString& taskId);

private:
    void buildContent();
    QWidget* buildActions(QWidget* parent);

    TransferRow m_row;
    QWidget* m_content = nullptr;
    QWidget* m_statusIcon = nullptr;
    QWidget* m_progressBar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace korvane
