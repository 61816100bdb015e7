/*
 * Declares the logging categories that several sources can share.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAppRoot)
Q_DECLARE_LOGGING_CATEGORY(lcRootView)
Q_DECLARE_LOGGING_CATEGORY(lcBackgroundSync)
