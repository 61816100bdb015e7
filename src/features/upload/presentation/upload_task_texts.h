#pragma once

#include <QString>

namespace korvane {

class AppL10n;
struct UploadTask;

// The line under a task's name in the transfers panel. A failure's own text is never
// shown: it may be a server message or a technical one, so the row shows the generic
// title of an unknown failure in the user's language.
QString uploadTaskSubtitle(const UploadTask& task, const AppL10n& l10n);

} // namespace korvane
