#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The French kind of a file for the details panel's "Type" row, from its MIME type as
// stored (case kept).
QString humanMimeLabel(const std::optional<QString>& mimeType);

// The shorter kind of the side panel's subtitle: image, video, audio and PDF are named,
// any other type is shown as it is.
QString sidePanelTypeLabel(const std::optional<QString>& mimeType);

} // namespace korvane
