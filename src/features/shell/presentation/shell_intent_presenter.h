#pragma once

#include "core/common/lifetime_guard.h"
#include "core/intents/shell_launch_intent.h"
#include "features/sync/domain/shell_share_target.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace korvane {

class DesktopWindowController;
class FilesRepository;
class RootScaffold;
class ShellIntentChain;
class ShellLaunchIntents;
class ShellLinkActions;
class ShellPopupHost;
class SystemNotifier;

// What the root layout needs to carry out launch intents. Without a service an action
// that needs it is not offered: an intent for it is logged and dropped.
struct ShellIntentDependencies {
    ShellLaunchIntents& intents;
    // The synchronised item behind a local path.
    std::function<std::optional<ShellShareTarget>(const QString& path)> resolve;
    std::function<QCoro::Task<>()> syncNow;
    FilesRepository* files = nullptr;
    ShellLinkActions* links = nullptr;
    DesktopWindowController* window = nullptr;
    SystemNotifier* notifier = nullptr;
    // The details dialog of an item on a tab (0 "Info", 3 "Activite"), over the
    // context; absent until that dialog exists.
    std::function<QCoro::Task<>(QWidget* context, DriveItem item, int tab)> showDetails;
    // The share dialog of the item over the context, for the share verbs; completes
    // when it has closed.
    std::function<QCoro::Task<>(QWidget* context, ShellShareTarget target)> showShareDialog;
    // The same dialog at the link's password or expiry, for "--password-link" and
    // "--expiry-link".
    std::function<QCoro::Task<>(QWidget* context, ShellShareTarget target)> showLinkPassword;
    std::function<QCoro::Task<>(QWidget* context, ShellShareTarget target)> showLinkExpiry;
    // Opens a file in the application's viewers over the context; without it "Ouvrir
    // dans Korvane" on a file fails.
    std::function<void(QWidget* context, const DriveItem& item)> openFile;
};

// Carries out the launch intents of Explorer's verbs for the root layout, one after
// another: silently, in the full window, or in the compact pop-up window around the
// dialog the action needs. Owned by the root layout.
class ShellIntentPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kShareSize { 620, 760 };
    static inline const QString kOpenInAppFailed
        = QStringLiteral("Impossible d'ouvrir cet element dans l'application.");
    static QString openedText(const QString& name);
    static QString detailsFailedText(const QString& name);
    static inline const QString kRemoveTitle = QStringLiteral("Supprimer les partages");
    static QString removeQuestion(const QString& name);

    ShellIntentPresenter(RootScaffold& scaffold, ShellIntentDependencies deps);
    ~ShellIntentPresenter() override;

    ShellIntentChain& chain() { return *m_chain; }

    // Whether an action can be carried out here.
    bool supports(ShellAction action) const;

    // The pop-up size of an action: share dialogs are larger; none is the window's own.
    static std::optional<QSize> popupSize(ShellAction action);

Q_SIGNALS:
    // A pop-up host page was put up (for tests and previews).
    void popupShown(korvane::ShellPopupHost* host);

private:
    QCoro::Task<> process(ShellLaunchIntent intent);
    QCoro::Task<> runSilent(ShellAction action, ShellShareTarget target);
    QCoro::Task<> openInApp(ShellShareTarget target);
    QCoro::Task<> runPopup(ShellAction action, ShellShareTarget target);
    static QCoro::Task<> hostStep(
        LifetimeGuard::Watch alive, ShellIntentPresenter* presenter, QPointer<ShellPopupHost> host);
    QCoro::Task<> runHostStep(QPointer<ShellPopupHost> host);
    QCoro::Task<> showDetails(QPointer<ShellPopupHost> host, int tab);
    QCoro::Task<> removeShares(QPointer<ShellPopupHost> host);
    QCoro::Task<> showShareDialog(QPointer<ShellPopupHost> host);
    QCoro::Task<> showLinkSettings(QPointer<ShellPopupHost> host);
    void notify(const QString& title, const QString& body) const;

    QPointer<RootScaffold> m_scaffold;
    ShellIntentDependencies m_deps;
    ShellIntentChain* m_chain;
    LifetimeGuard m_guard;
};

} // namespace korvane
