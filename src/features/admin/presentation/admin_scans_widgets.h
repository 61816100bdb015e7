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
// The presenter's title for a failure, as the details dialog's error line shows it.
QString adminFailureTitle(const QWidget* context, const Failure& failure);
// A failed action's error snackbar, `prefix` before the presenter's title; the
// service's sentence, when fit to show, below it.
void showAdminFailureSnackbar(QWidget* context, const QString& prefix, const Failure& failure);
// The title bar of an administration page: back (when `onBack` is set), the title, and
// a refresh action when `onRefresh` is set.
CollaborationTopBar* adminTopBar(QWidget* parent, const QString& title, const std::function<void()>& onBack,
    const std::function<void()>& onRefresh);

} // namespace korvane
