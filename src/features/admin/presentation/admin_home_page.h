#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

namespace korvane {

class AuthCubit;

enum class AdminSection {
    antivirus,
    dlpRules,
    dlpFindings,
    watermark,
    groups,
    organization,
    groupQuotas,
    organizationQuota,
    sharingPolicies,
    webhooks,
};

// Makes a section's page; the page calls `back` to return to the console.
using AdminPageFactory = std::function<QWidget*(std::function<void()> back)>;

struct AdminHomeDependencies {
    const AuthCubit& session;
    // Only the sections with a page are listed.
    QHash<AdminSection, AdminPageFactory> pages;
    // Without it the console is the first page and has no back button.
    std::function<void()> onBack;
};

// "Administration tenant": the sections of the tenant administration. The role check
// is a convenience read once when the page is made: each section's service refuses on
// its own, and its page shows that refusal.
class AdminHomePage : public QWidget {
    Q_OBJECT
public:
    explicit AdminHomePage(AdminHomeDependencies dependencies, QWidget* parent = nullptr);

    // Opens a section's page over the console, as a tap on its row does.
    void open(AdminSection section);
    // Back from an open section to the console; false on the console itself, so a host
    // that pushed the console closes it then.
    Q_INVOKABLE bool goBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* console();
    QWidget* refusal();
    void back();

    AdminHomeDependencies m_deps;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_console = nullptr;
    QWidget* m_pushed = nullptr;
    // The rows in their order, for the arrow keys, and the one that opened the section
    // shown, which takes the focus back when it closes.
    QList<QWidget*> m_rows;
    QPointer<QWidget> m_opener;
};

} // namespace korvane
