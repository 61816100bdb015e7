/*
 * Builds the table of commands that the frame's surfaces list, and carries out the actions behind
 * them. The constructor fills the table once: actions first, then pages, with the file categories
 * in the middle of the pages. Page entries get a closure chosen by the surface they sit on, while
 * folder, document and refresh actions first pass through a wait for the file browser to have a
 * folder. Work that waits runs as coroutines, started and left to finish on their own, so those
 * that use this object afterwards check a lifetime watch first. After construction, only the
 * visibility of entries changes here.
 */
#include "features/shell/presentation/root_scaffold_commands.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/toast/app_snackbar.h"
#include "desktop/system_notifier.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/files/presentation/text_input_dialog.h"
#include "features/shell/application/files_browser_readiness.h"
#include "features/shell/application/shell_log.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/root_scaffold_dependencies.h"
#include "features/upload/application/transfers_panel_controller.h"
#include "l10n/keyboard_intents.h"
#include "router/shell_navigation.h"

#include <QAction>
#include <exception>

namespace korvane {

namespace {

using Placement = ShellCommands::Placement;

// Wording for the new-document dialog, one phrase per document type.
QString newDocumentTitle(BlankDocumentType type)
{
    // The switch has no default label, so a compiler that warns on unhandled enumerators can point
    // here when a document type is added.
    switch (type) {
    case BlankDocumentType::Word:
        return QStringLiteral("Nouveau document texte");
    case BlankDocumentType::Spreadsheet:
        return QStringLiteral("Nouvelle feuille de calcul");
    case BlankDocumentType::Presentation:
        return QStringLiteral("Nouvelle présentation");
    }
    // Reached only by a value outside the three enumerators; the caller then gets a null string.
    return QString();
}

} // namespace

// All three arguments are kept as references, the dependencies included, so they must outlive this
// object. Registration runs inside the constructor and asks the scaffold which pages it has, so
// the scaffold must be able to answer hasPage() by then; a page it gains later gets no command.
RootScaffoldCommands::RootScaffoldCommands(
    RootScaffold& scaffold, ShellNavigation& shell, const RootScaffoldDependencies& dependencies)
    : m_scaffold(scaffold)
    , m_shell(shell)
    , m_deps(dependencies)
{
    // Within a section of a surface, entries come in this order of registration.
    registerActions();
    registerPages();
}

void RootScaffoldCommands::registerActions()
{
    // Builds the single quick-action placement these commands share. Only the sync command passes
    // true, which makes its entry the emphasised one.
    const auto rail = [](bool emphasised = false) {
        return std::vector<Placement> { Placement {
            .section = ShellSection::RailQuickActions, .emphasised = emphasised } };
    };
    // The only command here that is given keyboard shortcuts; the keys come from the intent, so
    // they are not spelled out in this table.
    m_commands.add({ .id = ShellCommandId::newFolder,
        .text = QStringLiteral("Nouveau dossier"),
        .glyph = AppIconGlyph::Folder,
        .run = [this] { newFolder(); },
        .placements = rail(),
        .shortcuts = keyboardIntentKeys(NewFolderIntent {}) });
    m_commands.add({ .id = ShellCommandId::newWordDocument,
        .text = QStringLiteral("Document texte"),
        .glyph = AppIconGlyph::Document,
        .run = [this] { newDocument(BlankDocumentType::Word); },
        .placements = rail() });
    m_commands.add({ .id = ShellCommandId::newSpreadsheet,
        .text = QStringLiteral("Feuille de calcul"),
        .glyph = AppIconGlyph::Spreadsheet,
        .run = [this] { newDocument(BlankDocumentType::Spreadsheet); },
        .placements = rail() });
    m_commands.add({ .id = ShellCommandId::newPresentation,
        .text = QStringLiteral("Présentation"),
        .glyph = AppIconGlyph::Presentation,
        .run = [this] { newDocument(BlankDocumentType::Presentation); },
        .placements = rail() });
    m_commands.add({ .id = ShellCommandId::refresh,
        .text = QStringLiteral("Actualiser"),
        .glyph = AppIconGlyph::Refresh,
        .run = [this] { refreshCurrent(); },
        .placements = rail() });
    // Both services must be present, although the command itself uses only the panel controller.
    if (m_deps.uploads && m_deps.transfers) {
        // The closure copies the pointer and does not capture this object, so the controller has
        // to live as long as the command can be run.
        TransfersPanelController* transfers = m_deps.transfers;
        m_commands.add({ .id = ShellCommandId::transfers,
            .text = QStringLiteral("Transferts"),
            .glyph = AppIconGlyph::Sync,
            .run = [transfers] { transfers->toggle(); },
            .placements = rail() });
    }
    // Only the rescan decides whether the entry exists. The status pass that syncNow() runs before
    // it is optional and is tested there.
    if (m_deps.rescanAll) {
        m_commands.add({ .id = ShellCommandId::syncNow,
            .text = QStringLiteral("Synchroniser maintenant"),
            .glyph = AppIconGlyph::Cloud,
            .run = [this] { fireAndForget(syncNow(), QStringLiteral("synchronisation immediate")); },
            .placements = rail(true) });
    }
}

// The pages, in an order that keeps every surface's own: each surface lists a page's
// entry among its other entries in this order.
void RootScaffoldCommands::registerPages()
{
    // Text and glyph can be replaced per placement, so one page may carry different names. With
    // every page present, the bottom bar reads "Fichiers" (home), "Accueil" (recent), "Favoris"
    // (offline), "Partages" (shared), which is simply the order of the addPage() calls; moving a
    // call reorders each surface it has an entry on.
    addPage(QStringLiteral("home"), QStringLiteral("Accueil"), AppIconGlyph::Home,
        { { .section = ShellSection::SidebarMain },
            { .section = ShellSection::BottomBar,
                .text = QStringLiteral("Fichiers"),
                .glyph = AppIconGlyph::Folder } });
    addPage(QStringLiteral("workspaces"), QStringLiteral("Espaces"), AppIconGlyph::Workspaces,
        { { .section = ShellSection::SidebarMain } });
    addPage(QStringLiteral("notifications"), QStringLiteral("Notifications"), AppIconGlyph::Inbox,
        { { .section = ShellSection::DrawerFind } });
    addPage(QStringLiteral("search"), QStringLiteral("Recherche"), AppIconGlyph::Search,
        { { .section = ShellSection::SidebarMain }, { .section = ShellSection::DrawerFind } });
    // "Accueil" in the bottom bar leads to this page, whereas "Accueil" in the sidebar leads to
    // "home". Look entries up by key, not by label.
    addPage(QStringLiteral("recent"), QStringLiteral("Récents"), AppIconGlyph::Schedule,
        { { .section = ShellSection::SidebarMain },
            { .section = ShellSection::DrawerPlaces, .text = QStringLiteral("Recents") },
            { .section = ShellSection::BottomBar, .text = QStringLiteral("Accueil"), .glyph = AppIconGlyph::Home } });
    addPage(QStringLiteral("activity"), QStringLiteral("Activité"), AppIconGlyph::Schedule,
        { { .section = ShellSection::RailTools } });
    // The rail's conflicts entry marks the page as the sidebar's choice.
    addPage(ShellCommandId::conflicts, QStringLiteral("Conflits"), AppIconGlyph::WarningAmber,
        { { .section = ShellSection::RailTools,
              .run = [this] { m_scaffold.showPage(ShellCommandId::conflicts, true); } },
            { .section = ShellSection::DrawerFind } });
    addPage(QStringLiteral("e2ee"), QStringLiteral("Clés E2EE"), AppIconGlyph::Key,
        { { .section = ShellSection::RailTools } });
    // Of these three placements only the rail's brings its own action, showKey() where a rail
    // entry would by default use showPage(). addPage() fills in the other two by their surface.
    addPage(QStringLiteral("offline"), QStringLiteral("Fichiers hors-ligne"), AppIconGlyph::CloudOff,
        { { .section = ShellSection::RailTools, .run = [this] { m_scaffold.showKey(QStringLiteral("offline")); } },
            { .section = ShellSection::DrawerPlaces,
                .text = QStringLiteral("Disponibles hors ligne"),
                .glyph = AppIconGlyph::OfflinePin },
            { .section = ShellSection::BottomBar, .text = QStringLiteral("Favoris"), .glyph = AppIconGlyph::Star } });
    addPage(QStringLiteral("favorites"), QStringLiteral("Favoris"), AppIconGlyph::Star,
        { { .section = ShellSection::SidebarMain }, { .section = ShellSection::DrawerPlaces } });
    addPage(ShellCommandId::groups, QStringLiteral("Groupes"), AppIconGlyph::Group,
        { { .section = ShellSection::SidebarMain } });
    addPage(QStringLiteral("organization"), QStringLiteral("Organisation"), AppIconGlyph::Business,
        { { .section = ShellSection::SidebarMain } });
    // Called at this point so that the categories come before "shared" and "trash", which sit in
    // the same sidebar section.
    registerCategories();
    addPage(QStringLiteral("shared"), QStringLiteral("Partagés avec moi"), AppIconGlyph::Share,
        { { .section = ShellSection::SidebarCategories },
            { .section = ShellSection::BottomBar, .text = QStringLiteral("Partages") } });
    // Not a page of the frame, so it bypasses addPage() and needs its own condition. Neither
    // placement sets an action; the command's own one stands for both. Its position puts it ahead
    // of "settings" in the sidebar footer and between "favorites" and "trash" in the drawer.
    if (m_deps.openLocalFolder) {
        m_commands.add({ .id = ShellCommandId::localFolder,
            .text = QStringLiteral("Dossier local"),
            .glyph = AppIconGlyph::Folder,
            .run = [this] { fireAndForget(openLocalFolder(), QStringLiteral("dossier local")); },
            .placements = { { .section = ShellSection::SidebarFooter },
                { .section = ShellSection::DrawerPlaces, .text = QStringLiteral("Ouvrir le dossier local") } } });
    }
    addPage(QStringLiteral("trash"), QStringLiteral("Corbeille"), AppIconGlyph::Delete,
        { { .section = ShellSection::SidebarCategories }, { .section = ShellSection::DrawerPlaces } });
    addPage(QStringLiteral("settings"), QStringLiteral("Réglages"), AppIconGlyph::Tune,
        { { .section = ShellSection::SidebarFooter }, { .section = ShellSection::DrawerAccount } });
    // The space used is told on the settings page, whose "Stockage" leads further.
    if (m_scaffold.hasPage(QStringLiteral("settings"))) {
        // Added directly because addPage() would look for a page with the key "storage", while
        // this entry opens "settings". The check on "settings" just above takes the place of the
        // one in addPage().
        m_commands.add({ .id = QStringLiteral("storage"),
            .text = QStringLiteral("Espace utilise"),
            .glyph = AppIconGlyph::Cloud,
            .placements = { { .section = ShellSection::DrawerAccount,
                .run = pageOpening(QStringLiteral("settings"), ShellSection::DrawerAccount) } } });
    }
    // The online help opens in the browser; a browser that cannot start leaves the
    // user on the settings, whose help centre is built in.
    if (m_deps.openOnlineHelp) {
        // Left empty when the frame has no settings page; the closure below tests for that,
        // because calling an empty std::function throws.
        std::function<void()> settings = m_scaffold.hasPage(QStringLiteral("settings"))
            ? pageOpening(QStringLiteral("settings"), ShellSection::DrawerAccount)
            : std::function<void()>();
        // Both functions are copied into the closure, so a click does not go back to the
        // dependencies.
        m_commands.add({ .id = QStringLiteral("onlineHelp"),
            .text = QStringLiteral("Aide"),
            .glyph = AppIconGlyph::InfoOutline,
            .placements = { { .section = ShellSection::DrawerAccount,
                .run = [open = m_deps.openOnlineHelp, settings] {
                    if (!open() && settings)
                        settings();
                } } } });
    }
    addPage(QStringLiteral("help"), QStringLiteral("Aide et support"), AppIconGlyph::InfoOutline,
        { { .section = ShellSection::SidebarFooter } });
    // Offered to tenant administrators only, last in the drawer; the console checks the
    // role again.
    addPage(QStringLiteral("admin"), QStringLiteral("Console admin"), AppIconGlyph::Shield,
        { { .section = ShellSection::DrawerAdmin } });
    // The pointer is null when the session is in any state other than Authenticated, and the entry
    // is then hidden. The role is read once, during construction.
    const auto* signedIn = m_deps.session.as<Authenticated>();
    m_commands.setVisible(QStringLiteral("admin"), signedIn && signedIn->user.isTenantAdmin());
}

// The categories filter the files branch by type; they are always offered.
void RootScaffoldCommands::registerCategories()
{
    // The key serves twice: as the command's id and as the key handed to the scaffold when the
    // category is chosen.
    struct Category {
        const char* key;
        const char* text;
        AppIconGlyph glyph;
        FileTypeFilter filter;
    };
    const Category categories[] = {
        { "cat.photos", "Photos", AppIconGlyph::Image, FileTypeFilter::photos },
        { "cat.videos", "Vidéos", AppIconGlyph::Video, FileTypeFilter::videos },
        { "cat.documents", "Documents", AppIconGlyph::Document, FileTypeFilter::documents },
        { "cat.audio", "Audio", AppIconGlyph::Audio, FileTypeFilter::audio },
    };
    // The labels are decoded as UTF-8 because "Vidéos" has an accented letter, which Latin-1
    // decoding would turn into two characters. The keys are plain ASCII, so Latin-1 is enough for
    // them. Key and filter are copied into locals for the closure to capture by value, as it
    // outlives this array.
    for (const Category& category : categories) {
        const QString key = QString::fromLatin1(category.key);
        const FileTypeFilter filter = category.filter;
        m_commands.add({ .id = key,
            .text = QString::fromUtf8(category.text),
            .glyph = category.glyph,
            .run = [this, key, filter] { showCategory(key, filter); },
            .placements = { { .section = ShellSection::SidebarCategories } } });
    }
}

void RootScaffoldCommands::addPage(
    const QString& key, const QString& text, AppIconGlyph glyph, std::vector<ShellCommands::Placement> placements)
{
    // Callers can therefore list every page without conditions of their own.
    if (!m_scaffold.hasPage(key))
        return;
    // An action set by the caller is kept. For "conflicts", the rail entry keeps its showPage()
    // call with true, and the drawer entry receives the drawer's default opening.
    for (Placement& placement : placements) {
        if (!placement.run)
            placement.run = pageOpening(key, placement.section);
    }
    // The command has no action of its own: after the loop each placement carries one, so the same
    // page can open differently from each surface.
    m_commands.add({ .id = key, .text = text, .glyph = glyph, .placements = std::move(placements) });
}

// The sidebar shows a page in the content area and marks it chosen; the drawer lays a
// page over the content (a branch it switches to); the bottom bar switches branch; the
// rail shows a page in the content area without marking it.
std::function<void()> RootScaffoldCommands::pageOpening(const QString& key, ShellSection section)
{
    // The closures capture the key by value, since the parameter is a reference that may be gone
    // by the time an entry is clicked. No default label here either, so a new surface can be
    // flagged by the compiler.
    switch (surfaceOf(section)) {
    case ShellSurface::Sidebar:
        return [this, key] { m_scaffold.showKey(key); };
    case ShellSurface::Drawer:
        return [this, key] { m_scaffold.openFromDrawer(key); };
    case ShellSurface::BottomBar:
        // The branch index is looked up at each click, not fixed at registration.
        return [this, key] { m_shell.goBranch(m_shell.branchIndexOfKey(key)); };
    case ShellSurface::Rail:
    case ShellSurface::Keyboard:
        return [this, key] { m_scaffold.showPage(key, false); };
    }
    // Only for a value outside the enumerators; the result is an empty function.
    return {};
}

// The category key goes to the scaffold first and the files branch is shown last, so the branch is
// what ends up on screen. The filter is set in between, so it is in place before the branch is
// shown: "cat.photos" selects FileTypeFilter::photos, then shows "home".
void RootScaffoldCommands::showCategory(const QString& key, FileTypeFilter filter)
{
    m_scaffold.showKey(key);
    m_deps.typeFilter.selectOnly(filter);
    m_scaffold.showBranch(QStringLiteral("home"));
}

// The folder and document actions act on the folder the browser shows. When it has
// none yet the files branch is brought on screen and the action waits for it; one that
// gets no folder in time ends there, without a word.
void RootScaffoldCommands::withReadyBrowser(std::function<void(FilesBrowserBloc&)> action)
{
    // Without a browser factory the action is dropped silently. The private coroutines started
    // from here rely on this check and call the factory without testing it again.
    if (!m_deps.browser)
        return;
    FilesBrowserBloc& browser = m_deps.browser();
    // Taken before the wait and copied into the callback, which may run after this object is gone.
    const LifetimeGuard::Watch alive = m_guard.watch();
    RootScaffold* scaffold = &m_scaffold;
    FilesBrowserBloc* target = &browser;
    ensureFilesBrowserReady(
        browser, this, m_deps.browserReadyTimeout, [scaffold] { scaffold->showFiles(); },
        [alive, target, action = std::move(action)](bool ready) {
            // The watch is tested before the action runs, because the actions passed in by
            // newFolder() and newDocument() capture this object. When the wait ends without a
            // folder, ready is false and nothing happens.
            if (alive && ready)
                action(*target);
        });
}

// What is created goes into the folder the browser shows; the files come on screen only
// when the browser has no folder yet.
void RootScaffoldCommands::newFolder()
{
    // The browser passed in is ignored: the coroutine asks for it again once the dialog has been
    // answered.
    withReadyBrowser(
        [this](FilesBrowserBloc&) { fireAndForget(askAndCreateFolder(), QStringLiteral("nouveau dossier")); });
}

void RootScaffoldCommands::newDocument(BlankDocumentType type)
{
    withReadyBrowser([this, type](FilesBrowserBloc&) {
        fireAndForget(askAndCreateDocument(type), QStringLiteral("nouveau document"));
    });
}

void RootScaffoldCommands::refreshCurrent()
{
    withReadyBrowser([](FilesBrowserBloc& browser) { browser.add(RefreshCurrent {}); });
}

QCoro::Task<> RootScaffoldCommands::askAndCreateFolder()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QString title = QStringLiteral("Créer");
    const QString label = QStringLiteral("Nom du dossier");
    const QString suggested = QStringLiteral("Nouveau dossier");
    const std::optional<QString> name = co_await TextInputDialog::show(&m_scaffold, title, label, suggested);
    // The dialog can stay open for long, and the frame may go meanwhile. The watch has to be
    // tested before any member is touched; no name means there is nothing to create.
    if (!alive || !name)
        co_return;
    m_deps.browser().add(CreateFolderRequested { *name });
}

QCoro::Task<> RootScaffoldCommands::askAndCreateDocument(BlankDocumentType type)
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const QString title = QStringLiteral("Créer");
    const QString label = QStringLiteral("Nom du document");
    const QString confirm = newDocumentTitle(type);
    const QString suggested = blankDocumentDefaultName(type);
    const std::optional<QString> name = co_await TextInputDialog::show(&m_scaffold, title, label, confirm, suggested);
    if (!alive || !name)
        co_return;
    // Surrounding spaces are dropped: "  Rapport " becomes "Rapport", and a name made only of
    // spaces creates nothing.
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        co_return;
    m_deps.browser().add(CreateDocumentRequested { trimmed, type });
}

QCoro::Task<> RootScaffoldCommands::openLocalFolder()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // A local copy keeps the callable alive while its coroutine is suspended, whatever happens to
    // the dependencies.
    std::function<QCoro::Task<bool>()> open = m_deps.openLocalFolder;
    bool opened = false;
    try {
        opened = co_await open();
    } catch (const std::exception& error) {
        // An exception leaves opened at false, so it ends in the same message to the user as a
        // plain refusal; only the log tells them apart.
        qCWarning(lcShell) << "dossier local non ouvert:" << error.what();
    }
    // The scaffold is used as the message's parent, hence the watch: if the frame has gone, the
    // failure goes unsaid.
    if (!opened && alive)
        AppSnackbar::info(&m_scaffold, RootScaffold::kLocalFolderFailure);
}

QCoro::Task<> RootScaffoldCommands::syncNow()
{
    // Everything needed is copied up front and no member is read after the first wait, so this
    // coroutine needs no lifetime watch and still notifies if the frame closes. The notifier is a
    // bare pointer and must outlive the run.
    std::function<QCoro::Task<>()> pass = m_deps.syncPass;
    std::function<QCoro::Task<>()> rescan = m_deps.rescanAll;
    SystemNotifier* notifier = m_deps.notifier;
    if (pass) {
        try {
            co_await pass();
        } catch (const std::exception& error) {
            qCInfo(lcShell) << "passe de synchronisation ignoree:" << error.what();
        }
    }
    QString message = QStringLiteral("Synchronisation lancee.");
    // This method is public and can be called without a rescan service. Calling the empty function
    // then throws std::bad_function_call, which is caught below and reported as a failed launch.
    try {
        co_await rescan();
    } catch (const std::exception& error) {
        qCWarning(lcShell) << "synchronisation non lancee:" << error.what();
        message = QStringLiteral("Impossible de lancer la synchronisation.");
    }
    // Without a notifier the outcome is not shown to the user; a failure is still logged.
    if (notifier)
        notifier->notify(SystemNotifier::applicationName, message);
}

void RootScaffoldCommands::refreshGroupsVisibility()
{
    // Without a reader, the groups entry keeps the visibility it already has.
    if (m_deps.workspaceType)
        fireAndForget(readGroupsVisibility(), QStringLiteral("visibilite des groupes"));
}

QCoro::Task<> RootScaffoldCommands::readGroupsVisibility()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    // Renewed before the wait so that the latest request wins. If read A is pending when read B
    // starts, A's watch lapses and A returns below without writing, even if it answers after B.
    const LifetimeGuard::Watch current = m_groupsReads.renew();
    std::function<QCoro::Task<std::optional<QString>>()> read = m_deps.workspaceType;
    const std::optional<QString> type = co_await read();
    if (!alive || !current)
        co_return;
    m_workspaceType = type;
    // An absent type compares unequal to any string, so the entry is shown; only exactly
    // "PERSONAL" hides it. If the read throws, this line is not reached and the visibility stays
    // as it was.
    m_commands.setVisible(ShellCommandId::groups, m_workspaceType != QStringLiteral("PERSONAL"));
}

} // namespace korvane

#include "moc_root_scaffold_commands.cpp"
