/*
 * Declares the state holders behind the antivirus metrics and the details of one quarantined item.
 * Each state is a variant with one alternative per stage, so details exist only once loaded and a
 * failure only after an error. The loaded details also carry a busy flag, which lets an action run
 * without clearing what is shown. Both holders borrow the same kind of datasource and do their
 * work in coroutines.
 */
#pragma once

#include "core/common/state_holder.h"
#include "features/admin/domain/antivirus_models.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

class AdminAntivirusDatasource;

struct AntivirusMetricsInitial {
    bool operator==(const AntivirusMetricsInitial&) const = default;
};
struct AntivirusMetricsLoading {
    bool operator==(const AntivirusMetricsLoading&) const = default;
};
struct AntivirusMetricsLoaded {
    AntivirusMetrics metrics;
    bool operator==(const AntivirusMetricsLoaded&) const = default;
};
struct AntivirusMetricsError {
    Failure failure;
    bool operator==(const AntivirusMetricsError& other) const { return failure == other.failure; }
};
using AntivirusMetricsState
    = std::variant<AntivirusMetricsInitial, AntivirusMetricsLoading, AntivirusMetricsLoaded, AntivirusMetricsError>;

// Holds the metrics of the last load; each load passes through the loading state, which drops the
// metrics held before.
class AntivirusMetricsCubit : public StateHolder<AntivirusMetricsState> {
    Q_OBJECT
public:
    // The datasource is held by reference and must outlive this object.
    explicit AntivirusMetricsCubit(AdminAntivirusDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();

private:
    AdminAntivirusDatasource& m_remote;
};

struct QuarantineDetailsInitial {
    bool operator==(const QuarantineDetailsInitial&) const = default;
};
struct QuarantineDetailsLoading {
    bool operator==(const QuarantineDetailsLoading&) const = default;
};
struct QuarantineDetailsLoaded {
    ScanDetails details;
    // A re-scan or release runs: a second one is ignored.
    bool busy = false;
    bool operator==(const QuarantineDetailsLoaded&) const = default;
};
// Reached from load alone: a failed re-scan or release is returned to its caller and leaves the
// details in place.
struct QuarantineDetailsError {
    Failure failure;
    bool operator==(const QuarantineDetailsError& other) const { return failure == other.failure; }
};
using QuarantineDetailsState = std::variant<QuarantineDetailsInitial, QuarantineDetailsLoading,
    QuarantineDetailsLoaded, QuarantineDetailsError>;

// One item's scan and the two actions on it. After a successful action the state
// stays busy: the dialog closes at once.
class QuarantineDetailsCubit : public StateHolder<QuarantineDetailsState> {
    Q_OBJECT
public:
    explicit QuarantineDetailsCubit(AdminAntivirusDatasource& remote, QObject* parent = nullptr);

    // The id is taken by value so that the coroutine owns it while it waits.
    QCoro::Task<> load(QString itemId);
    // Each absent on success, and when ignored (nothing loaded, or busy).
    QCoro::Task<std::optional<Failure>> rescan();
    QCoro::Task<std::optional<Failure>> release();

    // Empty until the first load, then the id last asked for, even if that load failed.
    const QString& itemId() const { return m_itemId; }

private:
    enum class Action { rescan, release };
    // Shared body of the two actions, so that one busy flag covers both and a release cannot start
    // during a re-scan.
    QCoro::Task<std::optional<Failure>> runAction(Action action);

    AdminAntivirusDatasource& m_remote;
    QString m_itemId;
};

} // namespace korvane
