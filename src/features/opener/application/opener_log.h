/*
 * Declares two logging categories so that several sources can share them.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOpener)
Q_DECLARE_LOGGING_CATEGORY(lcWriteBack)
