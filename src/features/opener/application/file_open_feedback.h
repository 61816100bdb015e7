#pragma once

#include <QString>
#include <chrono>

namespace korvane {

// How the file opener talks to the screen that asked it to open a file. Each call does
// nothing once that screen is gone.
class FileOpenFeedback {
public:
    virtual ~FileOpenFeedback() = default;
    // A message that stays up to `duration`, replaced or hidden by the next call.
    virtual void showProgress(const QString& text, std::chrono::milliseconds duration) = 0;
    virtual void hideProgress() = 0;
    virtual void showInfo(const QString& text, std::chrono::milliseconds duration) = 0;
    virtual void showError(const QString& text) = 0;
};

} // namespace korvane
