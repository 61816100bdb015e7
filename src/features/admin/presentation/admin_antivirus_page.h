#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QStackedLayout;

namespace korvane {

class AdminAntivirusDatasource;
class AntivirusMetricsCubit;
class AppTextField;

// "Antivirus — Admin": the tenant's scan counts and the inspection of one item.
class AdminAntivirusPage : public QWidget {
    Q_OBJECT
public:
    AdminAntivirusPage(AdminAntivirusDatasource& remote, std::function<void()> onBack, QWidget* parent = nullptr);
    ~AdminAntivirusPage() override;

    AntivirusMetricsCubit& metrics() const { return *m_metrics; }
    QCoro::Task<> openDetails(QString itemId);
    int columnCount() const { return m_columns; }
    // What "Inspecter" and Enter do with the field's text.
    void inspect();

    // Above this window width the cards stand in one row.
    static constexpr int kWideWindow = 700;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void arrangeCards();

    AdminAntivirusDatasource& m_remote;
    std::unique_ptr<AntivirusMetricsCubit> m_metrics;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_loaded = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_cards;
    AppTextField* m_itemField = nullptr;
    int m_columns = 0;
};

// "Details du scan" of one item, with "Re-scanner" and, for an item in quarantine,
// "Liberer"; both act at once and close the dialog when they succeed.
class QuarantineDetailsDialog {
public:
    // True after a successful re-scan or release, false for "Fermer", none when closed
    // from outside.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, AdminAntivirusDatasource& remote, QString itemId);
};

} // namespace korvane
