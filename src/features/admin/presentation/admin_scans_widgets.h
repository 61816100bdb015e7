#pragma once

#include "shared_models/failure.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace korvane {

class CollaborationTopBar;

// Local time to the second, like 2025-03-07 14:05:09.
QString adminLocalDateTime(const QDateTime& dateTime);
// Text from the service or another user, never read as markup.
QLabel* adminPlainLabel(const QString& text, QWidget* parent, const char* objectName = nullptr);
// Why an action failed, as the snackbars and the dialogs show it: the service's own
// reason where the presenter's title would only say to retry.
QString adminFailureText(const QWidget* context, const Failure& failure);
// The title bar of an administration page: back (when `onBack` is set), the title, and
// a refresh action when `onRefresh` is set.
CollaborationTopBar* adminTopBar(QWidget* parent, const QString& title, const std::function<void()>& onBack,
    const std::function<void()>& onRefresh);

} // namespace korvane
