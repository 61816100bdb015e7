/*
 * Declares the logging category that sharing code passes when it logs.
 */
#pragma once

#include <QLoggingCategory>

namespace korvane {

Q_DECLARE_LOGGING_CATEGORY(lcSharing)

} // namespace korvane
