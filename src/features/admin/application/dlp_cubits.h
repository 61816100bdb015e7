#pragma once

#include "core/common/state_holder.h"
#include "features/admin/domain/dlp_models.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

class DlpAdminDatasource;

struct DlpRulesInitial {
    bool operator==(const DlpRulesInitial&) const = default;
};
struct DlpRulesLoading {
    bool operator==(const DlpRulesLoading&) const = default;
};
struct DlpRulesLoaded {
    QList<DlpRule> rules;
    bool operator==(const DlpRulesLoaded&) const = default;
};
struct DlpRulesError {
    Failure failure;
    bool operator==(const DlpRulesError& other) const { return failure == other.failure; }
};
using DlpRulesState = std::variant<DlpRulesInitial, DlpRulesLoading, DlpRulesLoaded, DlpRulesError>;

// The tenant's detection rules. Changes are not serialised: each reloads the list and
// the last reload to finish decides what is shown.
class DlpRulesCubit : public StateHolder<DlpRulesState> {
    Q_OBJECT
public:
    explicit DlpRulesCubit(DlpAdminDatasource& remote, QObject* parent = nullptr);

    QCoro::Task<> load();
    // Each absent on success, after the reload; a failed reload shows in the state.
    QCoro::Task<std::optional<Failure>> disable(QString code);
    QCoro::Task<std::optional<Failure>> remove(QString code);

private:
    enum class Mutation { disable, remove };
    QCoro::Task<std::optional<Failure>> mutate(Mutation mutation, QString code);

    DlpAdminDatasource& m_remote;
};

struct DlpFindingsInitial {
    bool operator==(const DlpFindingsInitial&) const = default;
};
struct DlpFindingsLoading {
    bool operator==(const DlpFindingsLoading&) const = default;
};
struct DlpFindingsLoaded {
    QList<DlpFinding> findings;
    std::optional<QString> severity;
    bool operator==(const DlpFindingsLoaded&) const = default;
};
struct DlpFindingsError {
    Failure failure;
    bool operator==(const DlpFindingsError& other) const { return failure == other.failure; }
};
using DlpFindingsState = std::variant<DlpFindingsInitial, DlpFindingsLoading, DlpFindingsLoaded, DlpFindingsError>;

// The open findings, of one severity or all.
class DlpFindingsCubit : public StateHolder<DlpFindingsState> {
    Q_OBJECT
public:
    explicit DlpFindingsCubit(DlpAdminDatasource& remote, QObject* parent = nullptr);

    // Absent lists every severity; the filter is kept for the reload after a dismissal.
    QCoro::Task<> load(std::optional<QString> severity = std::nullopt);
    // Absent on success, after the reload with the kept filter.
    QCoro::Task<std::optional<Failure>> dismiss(QString id);

    const std::optional<QString>& severity() const { return m_severity; }

private:
    DlpAdminDatasource& m_remote;
    std::optional<QString> m_severity;
};

} // namespace korvane
