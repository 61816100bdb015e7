#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace korvane {

class QuotaBar;
class ShownQuotaCubit;
struct QuotaSummary;

// The compact gauge of the storage of the drive on screen (ShownQuotaCubit): "used /
// quota" over a thin bar coloured by severity, or "used / Illimite" alone; nothing at all
// (no space) without a configured summary.
class QuotaGauge : public QWidget {
    Q_OBJECT
public:
    explicit QuotaGauge(ShownQuotaCubit& summary, QWidget* parent = nullptr);

    // The rail's gauge asks for a fresh figure each time it is put on screen.
    void setLoadsWhenShown(bool loads) { m_loadsWhenShown = loads; }

    // The bar's colour: the error colour from 98 %, orange in warning, else primary.
    static QColor severityColor(const QuotaSummary& summary, const QColor& primary, const QColor& error);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    QPointer<ShownQuotaCubit> m_summary;
    QLabel* m_text = nullptr;
    QuotaBar* m_bar = nullptr;
    bool m_loadsWhenShown = false;
};

} // namespace korvane
