#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace korvane {

class QuotaBar;
class ShownQuotaCubit;
struct QuotaSummary;

// The context rail's storage gauge: a "Stockage" row with the share used at its right,
// a bar filled to that share and "used / allowed utilises" under it; with no allowance,
// the row alone with the space used. Nothing at all without a figure. Asks for a fresh
// figure each time it is put on screen (each time the rail opens).
class RailStorageGauge : public QWidget {
    Q_OBJECT
public:
    explicit RailStorageGauge(ShownQuotaCubit& quota, QWidget* parent = nullptr);

    // "42% utilisé": the share used, rounded half up.
    static QString percentText(const QuotaSummary& summary);
    // "1.0 GB / 10.0 GB utilises".
    static QString usageText(const QuotaSummary& summary);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    QPointer<ShownQuotaCubit> m_quota;
    QLabel* m_title = nullptr;
    QLabel* m_figure = nullptr;
    QuotaBar* m_bar = nullptr;
    QLabel* m_usage = nullptr;
};

} // namespace korvane
