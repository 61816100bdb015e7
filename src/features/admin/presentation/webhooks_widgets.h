#pragma once

#include "design_system/theme/text_style.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QAbstractButton;

namespace korvane {

class AppTheme;
class ProgressRing;

// The page's own texts, French or English as the catalogue is.
QString webhooksText(const QWidget* context, const char* french, const char* english);

// Local wall-clock time to the second: "2026-03-01 09:00:00", no zone, no fraction.
QString webhookDateText(const QDateTime& dateTime);

// Outside text (names, URLs, event labels, a receiver's error message) as plain text.
QLabel* webhooksLabel(const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style,
    const char* objectName = nullptr);
TextStyle webhooksMutedSmall(const AppTheme& theme);

// The last row of a paged list: a ring while the next page loads, else "Charger plus".
class WebhooksLoadMoreRow : public QWidget {
    Q_OBJECT
public:
    WebhooksLoadMoreRow(bool busy, std::function<void()> loadMore, QWidget* parent = nullptr);

    QAbstractButton* button() const { return m_button; }

private:
    QAbstractButton* m_button = nullptr;
};

} // namespace korvane
