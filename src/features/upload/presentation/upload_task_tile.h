#pragma once

#include "features/upload/domain/upload_task.h"

#include <QWidget>

namespace korvane {

// One task of the transfers panel: its status icon, its name, a thin progress bar while
// it uploads, the subtitle, and the actions its status allows. The name and the
// subtitle are plain text.
class UploadTaskTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStatusIconSize = 22;
    static constexpr int kActionWidth = 32;

    explicit UploadTaskTile(const UploadTask& task, QWidget* parent = nullptr);

    const UploadTask& task() const { return m_task; }

Q_SIGNALS:
    void cancelRequested(const QString& taskId);
    void retryRequested(const QString& taskId);
    void removeRequested(const QString& taskId);

private:
    QWidget* buildActions();

    UploadTask m_task;
};

} // namespace korvane
