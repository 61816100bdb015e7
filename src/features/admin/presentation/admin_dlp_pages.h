/*
 * Declares two administration widgets, one for DLP rules and one for DLP findings, built on the
 * same pattern. Each page owns its cubit through a unique_ptr, hands it out by reference, and
 * offers its row actions as coroutines that a caller can await. A reference obtained from a page
 * is valid only as long as that page lives.
 */
#pragma once

#include "features/admin/domain/dlp_models.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedLayout;
class QMenu;
class QVBoxLayout;

namespace korvane {

class AppIconButton;
class DlpAdminDatasource;
class DlpFindingsCubit;
class DlpRulesCubit;

// "Regles DLP": the tenant's detection rules, each with "Désactiver", which acts at
// once, and "Supprimer", which is asked first.
class AdminDlpRulesPage : public QWidget {
    Q_OBJECT
public:
    AdminDlpRulesPage(DlpAdminDatasource& remote, std::function<void()> onBack, QWidget* parent = nullptr);
    // Defined out of line because DlpRulesCubit is only forward declared here, and unique_ptr
    // needs the complete type to delete it.
    ~AdminDlpRulesPage() override;

    DlpRulesCubit& rules() const { return *m_rules; }
    // The rule is taken by value so the coroutine keeps its own copy across suspensions, even if
    // the row or list it came from is gone by then.
    QCoro::Task<> disableRule(DlpRule rule);
    QCoro::Task<> deleteRule(DlpRule rule);

private:
    void render();
    QWidget* ruleRow(const DlpRule& rule);

    std::unique_ptr<DlpRulesCubit> m_rules;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_stateHost = nullptr;
    QVBoxLayout* m_list = nullptr;
};

// "Findings DLP": the open findings, filtered by severity, each with "Marquer resolu".
class AdminDlpFindingsPage : public QWidget {
    Q_OBJECT
public:
    AdminDlpFindingsPage(DlpAdminDatasource& remote, std::function<void()> onBack, QWidget* parent = nullptr);
    ~AdminDlpFindingsPage() override;

    DlpFindingsCubit& findings() const { return *m_findings; }
    AppIconButton* filterButton() const { return m_filter; }
    QMenu* filterMenu() const { return m_filterMenu; }
    QCoro::Task<> dismissFinding(DlpFinding finding);

private:
    void render();
    QWidget* findingRow(const DlpFinding& finding);

    std::unique_ptr<DlpFindingsCubit> m_findings;
    AppIconButton* m_filter = nullptr;
    QMenu* m_filterMenu = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_stateHost = nullptr;
    QVBoxLayout* m_list = nullptr;
};

} // namespace korvane
