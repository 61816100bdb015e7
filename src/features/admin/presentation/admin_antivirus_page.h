#pragma once

#include "core/common/lifetime_guard.h"
#include "features/admin/domain/scanned_item.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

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
    // Names the inspected files, lists the active drive's infected or blocked files
    // under the counts (the "Infectes" card brings the list up to date) and opens their
    // folders; without it the page inspects by id only.
    void setScannedItems(ScannedItems items);
    // The files listed, once loaded.
    const QList<ScannedItemPlace>& blockedFiles() const { return m_blocked; }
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
    QCoro::Task<> loadBlocked();
    void renderBlocked();
    QWidget* blockedRow(const ScannedItemPlace& place);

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
    ScannedItems m_items;
    QList<ScannedItemPlace> m_blocked;
    bool m_blockedLoaded = false;
    QWidget* m_blockedPanel = nullptr;
    QLabel* m_blockedTitle = nullptr;
    QVBoxLayout* m_blockedRows = nullptr;
    // What this page learnt of files since their list was read: the ones released here,
    // and the verdicts the service gave after an action, newer than the cached tree's.
    QSet<QString> m_released;
    QHash<QString, ScannedItemPlace> m_verdicts;
    LifetimeGuard m_lifetime;
};

// What a successful action of the details did.
struct QuarantineOutcome {
    // The sentence that tells it.
    QString said;
    // The file left the quarantine (else it was sent to a new scan).
    bool released = false;
};

// "Details du scan" of one item, with "Re-scanner" and, for an item in quarantine,
// "Liberer", which asks first.
class QuarantineDetailsDialog {
public:
    // True after a successful re-scan or release, false for "Fermer", none when closed
    // from outside. With `items`, the file is named (name and folder) beside its id and
    // in the release confirmation; `done` receives what the successful action did.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, AdminAntivirusDatasource& remote, QString itemId,
        ScannedItems items = {}, std::shared_ptr<QuarantineOutcome> done = {});
};

} // namespace korvane
