// Shows the file browser page of drive "d1" over the loopback fake service: `--step
// root` (the root listing), `folder` (a sub-folder with its path), `empty` (an empty
// folder), `selection` (two rows selected), `loading` (the root never answers; in the
// grid with `loading-grid`) or
// `error` (the service fails and nothing is cached), `item-menu` (the menu of a file),
// `more-menu` (the same menu from the row's "Plus d'actions" button),
// `selection-menu` (the menu of two selected items), `rename` (a name edited in place)
// or `move` (the destination picker of a folder), `details` (the details of a file) or
// `picker` (Ctrl+U's file picker); `--width`, `--height`, `--theme dark`. The file of
// the menus is kept on this device, so its menu offers to release it.
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/item_pinning.h"
#include "features/files/application/item_revealer.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_browser_actions.h"
#include "features/files/presentation/files_browser_uploads.h"
#include "features/files/presentation/files_list_model.h"
#include "features/files/presentation/files_list_view.h"
#include "files_browser/page_fixture.h"
#include "l10n/app_l10n.h"
#include "l10n/qt_translations.h"
#include "preview_support/preview_command_line.h"
#include "upload/upload_fixture.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>
#include <memory>

namespace {

using korvane::test::FakeResponse;

// Pins held in memory: enough for the menus to show the state of an item.
class PreviewPinning final : public korvane::ItemPinning {
public:
    QCoro::Task<bool> isPinned(QString itemId) override { co_return m_pinnedIds.contains(itemId); }
    QCoro::Task<> pin(korvane::DriveItem item) override
    {
        m_pinnedIds.insert(item.id);
        co_return;
    }
    QCoro::Task<> unpin(QString itemId) override
    {
        m_pinnedIds.remove(itemId);
        co_return;
    }
    void markPinned(const QString& itemId) { m_pinnedIds.insert(itemId); }

private:
    QSet<QString> m_pinnedIds;
};

// Opens the named folder of the root once the root is listed.
void openOnceListed(korvane::FilesBrowserBloc& browser, QObject* context, const QString& name)
{
    QObject::connect(&browser, &korvane::StateHolderBase::stateChanged, context, [&browser, name] {
        const auto* loaded = browser.as<korvane::FilesBrowserLoaded>();
        if (!loaded || !loaded->isRoot())
            return;
        for (const korvane::DriveItem& item : loaded->items) {
            if (item.name == name) {
                browser.add(korvane::OpenFolder { item });
                return;
            }
        }
    });
}

// Selects two files once the root is listed.
void selectOnceListed(korvane::FilesBrowserBloc& browser, korvane::FilesBrowserPage& page)
{
    QObject::connect(&browser, &korvane::StateHolderBase::stateChanged, &page, [&browser, &page] {
        const auto* loaded = browser.as<korvane::FilesBrowserLoaded>();
        if (!loaded || page.selection().count() > 0)
            return;
        for (const korvane::DriveItem& item : loaded->items) {
            if (item.name == QLatin1String("Plage.jpg") || item.name == QLatin1String("Rapport annuel.pdf"))
                page.selection().toggle(item);
        }
    });
}

korvane::DriveItem listedItem(const korvane::FilesBrowserLoaded& loaded, const QString& name)
{
    for (const korvane::DriveItem& item : loaded.items) {
        if (item.name == name)
            return item;
    }
    return {};
}

// Clicks the row's "Plus d'actions" button as the pointer would.
void pressMoreButton(korvane::FilesBrowserPage& page, const korvane::DriveItem& item)
{
    auto* rows = page.findChild<QListView*>(QStringLiteral("filesRows"));
    auto* tile = rows ? qobject_cast<korvane::FileListTile*>(rows->itemDelegate()) : nullptr;
    const auto* model = qobject_cast<const korvane::FilesListModel*>(rows ? rows->model() : nullptr);
    if (!tile || !model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->itemAt(row).id != item.id)
            continue;
        const QRect button = tile->moreButtonRect(item, rows->visualRect(model->index(row, 0)), true);
        const QPointF at = button.center();
        const QPointF global = rows->viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows->viewport(), &release);
        return;
    }
}

// Runs one item action of the page once the root is listed and laid out.
void actOnceListed(
    korvane::FilesBrowserBloc& browser, korvane::FilesBrowserPage& page, const QString& step, PreviewPinning& pinning)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(&browser, &korvane::StateHolderBase::stateChanged, &page, [&browser, &page, &pinning, step, done] {
        const auto* loaded = browser.as<korvane::FilesBrowserLoaded>();
        if (*done || !loaded || loaded->items.size() < 5)
            return;
        *done = true;
        QTimer::singleShot(500, &page, [&browser, &page, &pinning, step] {
            const auto* listed = browser.as<korvane::FilesBrowserLoaded>();
            if (!listed)
                return;
            korvane::FilesBrowserActions& actions = page.actions();
            const korvane::DriveItem report = listedItem(*listed, QStringLiteral("Rapport annuel.pdf"));
            pinning.markPinned(report.id);
            if (step == QLatin1String("item-menu")) {
                actions.showItemOrSelectionMenu(report, page.mapToGlobal(QPoint(420, 560)));
            } else if (step == QLatin1String("selection-menu")) {
                page.selection().toggle(report);
                page.selection().toggle(listedItem(*listed, QStringLiteral("Plage.jpg")));
                actions.showItemOrSelectionMenu(report, page.mapToGlobal(QPoint(420, 560)));
            } else if (step == QLatin1String("rename")) {
                actions.onItemAction(report, korvane::ItemAction::rename);
            } else if (step == QLatin1String("more-menu")) {
                pressMoreButton(page, report);
            } else if (step == QLatin1String("move")) {
                actions.onItemAction(listedItem(*listed, QStringLiteral("Projets 2026")), korvane::ItemAction::move);
            } else if (step == QLatin1String("details")) {
                actions.onItemAction(listedItem(*listed, QStringLiteral("Plage.jpg")), korvane::ItemAction::showDetails);
            } else if (step == QLatin1String("picker")) {
                if (auto* uploads = page.findChild<korvane::FilesBrowserUploads*>())
                    uploads->uploadFiles();
            }
        });
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("step"),
        QStringLiteral("root, folder, empty, selection, loading, loading-grid, error, item-menu, more-menu, "
                       "selection-menu, rename, move, details or picker"),
        QStringLiteral("root"), 1400);
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("window height"), QStringLiteral("pixels"), QStringLiteral("860"));
    commandLine.addOption(heightOption);
    commandLine.process(app);
    // As the application does: Qt's own dialogs in French.
    korvane::QtTranslations::install(app, QStringLiteral("fr"));

    const QString step = commandLine.scene();

    korvane::test::PageFixture fixture;
    if (!fixture.start())
        qFatal("the loopback service could not start");
    if (step == QLatin1String("loading-grid"))
        fixture.viewMode.toggle();
    if (step.startsWith(QLatin1String("loading")))
        fixture.files->service.on("GET", fixture.tree->rootPath(), FakeResponse::data(QJsonObject {}).holdAfter(0));
    else if (step == QLatin1String("error"))
        fixture.files->service.on("GET", fixture.tree->rootPath(),
            FakeResponse::error(503, QStringLiteral("Service indisponible"), QStringLiteral("UNAVAILABLE")));
    fixture.selectDrive();

    korvane::FilesBrowserBloc& browser = *fixture.files->bloc;
    if (step == QLatin1String("folder"))
        openOnceListed(browser, &app, QStringLiteral("Documents"));
    else if (step == QLatin1String("empty"))
        openOnceListed(browser, &app, QStringLiteral("Archives vides"));

    PreviewPinning pinning;
    // Nothing is on this device: the entry shows, and says so when chosen.
    const korvane::ItemRevealer revealer(korvane::ItemRevealer::Sources {});
    fixture.pinning = &pinning;
    fixture.revealer = &revealer;
    fixture.shortcuts = true;
    fixture.files->service.on("POST", QStringLiteral("/api/v1/drives/d1/items/:id/shortcuts"),
        FakeResponse::error(409, QStringLiteral("Raccourcis indisponibles dans cet aperçu")));
    // The picker belongs to the page's uploads, which need a queue.
    korvane::test::UploadFixture uploads;
    if (step == QLatin1String("picker")) {
        if (!uploads.start())
            qFatal("the upload fixture could not start");
        fixture.uploads = &uploads.startQueue();
    }
    korvane::FilesBrowserPage& page = fixture.showPage(commandLine.width(), commandLine.value(heightOption).toInt());
    korvane::AppL10n::provide(&page, QStringLiteral("fr"));
    page.move(0, 0);
    if (step == QLatin1String("selection"))
        selectOnceListed(browser, page);
    else if (step.contains(QLatin1String("menu")) || step == QLatin1String("rename") || step == QLatin1String("move")
        || step == QLatin1String("details") || step == QLatin1String("picker"))
        actOnceListed(browser, page, step, pinning);
    return app.exec();
}
