#pragma once

#include <QString>

#include <optional>

namespace korvane {

// What a screen shows for a failure: a title by kind, the failure's own message when
// it is fit to show, the action the screen may offer, and the id for support.
struct ErrorPresentation {
    QString title;
    std::optional<QString> detail;
    std::optional<QString> actionLabel;
    std::optional<QString> correlationId;

    bool operator==(const ErrorPresentation&) const = default;
};

} // namespace korvane
