// Runs the application signed in over the loopback fake service: a personal drive with
// the sample tree (the user manages it) and an organization drive "Équipe Atelier" the
// user only reads ("Lecteur"). `--step home` leaves the files as they come; the other
// steps go on by themselves once the files are on screen: `selection` (one file
// selected: "Partager" in the selection bar), `grid` (the grid view), `compact` (a
// narrow window: compact rows with their thumbnails), `search-menu` (the search page
// on "contrat", a hit's menu open), `reader` (the PDF hit opened: the reader), `reader`
// then closed with `--close-reader`, `reader-menu`, `team` (the organization drive the user
// only reads: the create actions are offered all the same), `new-document` ("Document texte" created: the editor page).
// `--drag-source <file>` shows instead a small window from which that file can be
// dragged (xdotool) onto the application. `--theme dark`, `--width`, `--height`. `--many <n>` adds
// n text files to the root, so that the views scroll. With `--map <file>`, the centres
// of the named widgets on screen, of the list's rows and of the grid's cards by name
// ("row:<name>", "card:<name>", spaces as "_"), of the rows' "Plus d'actions"
// ("more:<name>"), of buttons by text ("text:<text>") and of
// search hits ("hit:<name>") are written to the file twice a second
// as "name x y" lines in screen coordinates, for a walk's clicks (xdotool); a line
// "#state <list|grid> <cards laid out> <current item's name>" says what the browser shows
// and "#focus <name>" which widget has the keyboard.
#include "preview_support/walk_map.h"
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/theme/theme_cubit.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/files/presentation/files_grid_view.h"
#include "features/files/presentation/files_list_view.h"
#include "features/search/presentation/search_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "l10n/qt_translations.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_previews.h"
#include "support/fake_trash.h"
#include "support/fake_upload_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

namespace {

using korvane::test::FakeDriveTree;
using korvane::test::FakeResponse;
using korvane::test::RecordedRequest;

QCoro::Task<> signIn(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    co_await session->login(email, password);
}

// A window that drags one local file, as a file manager would.
class DragSource : public QLabel {
public:
    explicit DragSource(QString path)
        : QLabel(QStringLiteral("Glisser : ") + QFileInfo(path).fileName())
        , m_path(std::move(path))
    {
        setAlignment(Qt::AlignCenter);
        setMinimumSize(260, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({ QUrl::fromLocalFile(m_path) });
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QString m_path;
};

// Every item of a tree whose name holds the query, as search hits.
QJsonArray hitsIn(const FakeDriveTree& tree, const QString& query)
{
    QJsonArray hits;
    QStringList folders { tree.rootId() };
    while (!folders.isEmpty()) {
        for (const QJsonObject& child : tree.children(folders.takeFirst())) {
            if (child.value(QStringLiteral("type")).toString() == QLatin1String("FOLDER"))
                folders.append(child.value(QStringLiteral("id")).toString());
            if (child.value(QStringLiteral("name")).toString().contains(query, Qt::CaseInsensitive))
                hits.append(child);
        }
    }
    return hits;
}

QString idOf(const FakeDriveTree& tree, const QString& name)
{
    for (const QJsonObject& child : tree.children(tree.rootId())) {
        if (child.value(QStringLiteral("name")).toString() == name)
            return child.value(QStringLiteral("id")).toString();
    }
    return {};
}

template <typename T> T* visible(QWidget* root)
{
    for (T* widget : root->findChildren<T*>()) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Presses a search hit's row with a button.
void pressHit(QWidget* root, const QString& name, Qt::MouseButton button)
{
    for (QListView* rows : root->findChildren<QListView*>(QStringLiteral("searchHitRows"))) {
        for (int row = 0; row < rows->model()->rowCount(); ++row) {
            const QModelIndex index = rows->model()->index(row, 0);
            if (index.data().toString() != name)
                continue;
            const QPointF at = rows->visualRect(index).center();
            const QPointF global = rows->viewport()->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, {});
            QApplication::sendEvent(rows->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, {}, {});
            QApplication::sendEvent(rows->viewport(), &release);
            return;
        }
    }
}

// Selects the item once the list shows it, as a Ctrl-click on its row does.
void selectWhenListed(korvane::FilesBrowserPage* page, QString name)
{
    // The list view comes with the first listing, which a loaded machine may not have drawn yet.
    if (auto* list = page->findChild<korvane::FilesListView*>()) {
        for (const korvane::DriveItem& item : list->displayedItems()) {
            if (item.name == name) {
                page->selection().clear();
                page->selection().toggle(item);
                return;
            }
        }
    }
    QTimer::singleShot(300, page, [page, name] { selectWhenListed(page, name); });
}

} // namespace

// Where a walk can click, and what the browser shows.
void writeMap(const QString& path, QWidget* window)
{
    korvane::preview::writeWalkMap(path, [window](QTextStream& out) {
        const auto spaced = [](QString name) { return name.replace(QLatin1Char(' '), QLatin1Char('_')); };
        if (QWidget* focused = QApplication::focusWidget())
            out << "#focus " << (focused->objectName().isEmpty() ? QStringLiteral("-") : focused->objectName()) << '\n';
        const auto reachable = [window](QWidget* widget, const QPoint& global) {
            if (!window->rect().contains(window->mapFromGlobal(global)))
                return false;
            QWidget* top = QApplication::widgetAt(global);
            return !top || top == widget || widget->isAncestorOf(top);
        };
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->width() <= 0 || widget->objectName().isEmpty())
                continue;
            const QPoint mid = widget->mapToGlobal(widget->rect().center());
            if (reachable(widget, mid))
                out << widget->objectName() << ' ' << mid.x() << ' ' << mid.y() << '\n';
        }
        // Buttons by their text (menu entries, dialog buttons), search hits by name.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            const QPoint mid = button->mapToGlobal(button->rect().center());
            if (reachable(button, mid))
                out << "text:" << spaced(button->text()) << ' ' << mid.x() << ' ' << mid.y() << '\n';
        }
        for (QListView* hits : window->findChildren<QListView*>(QStringLiteral("searchHitRows"))) {
            if (!hits->isVisible())
                continue;
            for (int row = 0; row < hits->model()->rowCount(); ++row) {
                const QModelIndex index = hits->model()->index(row, 0);
                const QRect rect = hits->visualRect(index);
                const QPoint at = hits->viewport()->mapToGlobal(rect.center() - QPoint(rect.width() / 4, 0));
                if (reachable(hits->viewport(), at))
                    out << "hit:" << spaced(index.data().toString()) << ' ' << at.x() << ' ' << at.y() << '\n';
            }
        }
        auto* list = window->findChild<korvane::FilesListView*>();
        auto* rows = list ? list->findChild<QListView*>(QStringLiteral("filesRows")) : nullptr;
        auto* grid = window->findChild<korvane::FilesGridView*>();
        std::optional<QString> current;
        if (rows && rows->isVisible()) {
            const QList<korvane::DriveItem>& items = list->displayedItems();
            for (int row = 0; row < items.size(); ++row) {
                const QRect rect = rows->visualRect(rows->model()->index(row, 0));
                if (!rows->viewport()->rect().contains(rect.center()))
                    continue;
                // Right of the name's start, where a click lands on the row itself.
                const QPoint at = rows->viewport()->mapToGlobal(rect.center() + QPoint(rect.width() / 4, 0));
                if (reachable(rows->viewport(), at))
                    out << "row:" << spaced(items.at(row).name) << ' ' << at.x() << ' ' << at.y() << '\n';
                if (auto* tile = qobject_cast<korvane::FileListTile*>(rows->itemDelegate())) {
                    const QRect more = tile->moreButtonRect(items.at(row), rect, true);
                    const QPoint button = rows->viewport()->mapToGlobal(more.center());
                    if (!more.isEmpty() && reachable(rows->viewport(), button))
                        out << "more:" << spaced(items.at(row).name) << ' ' << button.x() << ' ' << button.y() << '\n';
                }
            }
            if (const std::optional<QString> id = list->currentItemId()) {
                for (const korvane::DriveItem& item : items)
                    current = item.id == *id ? std::optional(item.name) : current;
            }
        }
        if (grid && grid->isVisible()) {
            for (const korvane::DriveItem& item : grid->displayedItems()) {
                const QRect rect = grid->cardRect(item.id);
                if (rect.isEmpty() || !grid->viewport()->rect().contains(rect.center()))
                    continue;
                const QPoint at = grid->viewport()->mapToGlobal(rect.center());
                if (reachable(grid->viewport(), at))
                    out << "card:" << spaced(item.name) << ' ' << at.x() << ' ' << at.y() << '\n';
                if (grid->currentItemId() == item.id)
                    current = item.name;
            }
        }
        out << "#state " << (grid && grid->isVisible() ? "grid" : "list") << ' ' << (grid ? grid->cardCount() : 0)
            << ' ' << spaced(current.value_or(QStringLiteral("-"))) << '\n';
    });
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the application does at start: the file pickers Qt draws itself speak French.
    korvane::QtTranslations::install(app, QStringLiteral("fr"));
    QApplication::setApplicationName(QStringLiteral("korvane-files-walk-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption stepOption(QStringLiteral("step"),
        QStringLiteral("home, selection, grid, compact, search-menu, reader, team or new-document"),
        QStringLiteral("step"), QStringLiteral("home"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1400"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("window height"), QStringLiteral("pixels"), QStringLiteral("860"));
    const QCommandLineOption dragOption(
        QStringLiteral("drag-source"), QStringLiteral("a file to drag"), QStringLiteral("path"));
    const QCommandLineOption mapOption(
        QStringLiteral("map"), QStringLiteral("file the clickable places are written to"), QStringLiteral("file"));
    const QCommandLineOption manyOption(
        QStringLiteral("many"), QStringLiteral("text files added to the root"), QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({ stepOption, themeOption, widthOption, heightOption, dragOption, mapOption, manyOption });
    parser.process(app);
    if (parser.isSet(dragOption)) {
        DragSource source(parser.value(dragOption));
        source.setWindowTitle(QStringLiteral("Source"));
        source.show();
        return app.exec();
    }
    const QString step = parser.value(stepOption);

    korvane::test::RootFixture fixture;
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    korvane::test::FakeService& service = fixture.service;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    FakeDriveTree mine = FakeDriveTree::sample(QStringLiteral("d-me"), now);
    for (int i = 1; i <= parser.value(manyOption).toInt(); ++i) {
        mine.addFile(mine.rootId(), QStringLiteral("Note %1.txt").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("text/plain"), 1200 + i, now.addSecs(-60 * i));
    }
    mine.serve(service);
    mine.serveOperations(service);
    // New folders, and deletions that "Annuler" takes back out of a trash, as the
    // service does them.
    mine.serveOutboxOperations(service);
    korvane::test::FakeTrash trash(service);
    trash.takeDeletionsOf(mine, service);
    FakeDriveTree team(QStringLiteral("d-team"));
    for (const char* name : { "Contrats", "Factures", "Marketing" })
        team.addFolder(team.rootId(), QString::fromUtf8(name), now.addDays(-2));
    team.addFile(team.rootId(), QStringLiteral("Compte rendu atelier.pdf"), QStringLiteral("application/pdf"), 120'000,
        now.addDays(-1));
    team.serve(service);
    QJsonObject personal = korvane::test::rootDriveJson("d-me", "PERSONAL");
    personal.insert(QStringLiteral("rootItemId"), mine.rootId());
    QJsonObject teamDrive = korvane::test::rootDriveJson("d-team", "ORGANIZATION");
    teamDrive.insert(QStringLiteral("name"), QStringLiteral("Équipe Atelier"));
    teamDrive.insert(QStringLiteral("rootItemId"), team.rootId());
    service.on("GET", "/api/v1/me/drive", FakeResponse::data(personal));
    service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(personal));
    service.on("GET", "/api/v1/drives/d-team", FakeResponse::data(teamDrive));
    service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { personal, teamDrive }));
    service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::data(QJsonArray {}));
    // The user manages the personal drive and only reads the organization's.
    service.on("GET", "/api/v1/drives/d-me/items/:id/shares/resolved",
        FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }));
    service.on("GET", "/api/v1/drives/d-team/items/:id/shares/resolved",
        FakeResponse::data(QJsonObject { { "effectivePermission", "READ" } }));
    service.on("GET", "/api/v1/drives/:d/items/:i/shares", FakeResponse::data(QJsonArray {}));
    service.on("GET", "/api/v1/drives/:d/items/:i/public-link", FakeResponse::error(404, QStringLiteral("aucun lien")));
    FakeDriveTree* mineTree = &mine;
    FakeDriveTree* teamTree = &team;
    service.on("GET", "/api/v1/drives/:d/search", [mineTree, teamTree](const RecordedRequest& r) {
        const FakeDriveTree* tree = r.params.value(QStringLiteral("d")) == QLatin1String("d-team") ? teamTree : mineTree;
        return FakeResponse::data(hitsIn(*tree, r.queryItem("q")));
    });
    // Across drives: the hits of both trees.
    service.on("GET", "/api/v1/search", [mineTree, teamTree](const RecordedRequest& r) {
        QJsonArray hits = hitsIn(*mineTree, r.queryItem("q"));
        for (const QJsonValue& hit : hitsIn(*teamTree, r.queryItem("q")))
            hits.append(hit);
        return FakeResponse::data(hits);
    });
    // A blank document lands in its folder as an office file.
    service.on("POST", "/api/v1/drives/d-me/items/:id/documents", [mineTree](const RecordedRequest& r) {
        const QString type = r.jsonObject().value(QStringLiteral("type")).toString();
        const QString id = mineTree->addFile(r.params.value(QStringLiteral("id")),
            r.jsonObject().value(QStringLiteral("name")).toString(),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), 0);
        Q_UNUSED(type);
        return FakeResponse::data(mineTree->item(id), 201);
    });
    service.on("POST", "/api/v1/files/:id/docs/session",
        FakeResponse::data(QJsonObject { { "editorUrl", "https://docs.korvane.com/edit?file=1" },
            { "accessToken", "jeton" }, { "accessTokenTtl", 3600 }, { "engine", "ONLYOFFICE" } }));
    // Pictures, and the pages of the PDF the reader shows.
    korvane::test::FakePreviews previews;
    previews.items.insert(idOf(mine, QStringLiteral("Plage.jpg")),
        { .preview = korvane::test::FakePreviews::png(QSize(96, 96), QColor(0x2a, 0x9d, 0xd8)) });
    previews.items.insert(idOf(mine, QStringLiteral("Contrat cadre signé.pdf")),
        { .pageCount = 2,
            .pages = { korvane::test::FakePreviews::png(QSize(595, 842), QColor(0xf4, 0xf4, 0xf4)),
                korvane::test::FakePreviews::png(QSize(595, 842), QColor(0xe8, 0xee, 0xf7)) } });
    previews.serve(service);
    // Dropped and picked files land in the tree they were sent to.
    korvane::test::FakeUploadServer uploads(service);
    uploads.setStoredHook([mineTree, teamTree](const korvane::test::FakeUploadServer::File& file) {
        FakeDriveTree* tree = file.driveId == QLatin1String("d-team") ? teamTree : mineTree;
        tree->addFile(file.parentId, file.name, QStringLiteral("text/plain"), file.size);
    });

    korvane::KorvaneApp root(korvane::rootViewDependencies(*fixture.locator));
    root.move(0, 0);
    root.resize(parser.value(widthOption).toInt(), parser.value(heightOption).toInt());
    root.show();
    QTimer map;
    if (parser.isSet(mapOption)) {
        const QString path = parser.value(mapOption);
        QObject::connect(&map, &QTimer::timeout, &root, [path, &root] { writeMap(path, &root); });
        map.start(500);
    }
    korvane::fireAndForget(signIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));

    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&root, &fixture, step](
                                                                                   const QString& location) {
        if (location != QLatin1String("/"))
            return;
        QTimer::singleShot(900, &root, [&root, &fixture, step] {
            auto* frame = root.findChild<korvane::RootScaffold*>();
            auto* page = root.findChild<korvane::FilesBrowserPage*>();
            if (!frame || !page)
                return;
            if (step == "selection" || step == "grid") {
                if (step == "grid")
                    fixture.locator->get<korvane::ViewModeCubit>().toggle();
                selectWhenListed(page, QStringLiteral("Contrat cadre signé.pdf"));
            } else if (step == "search-menu" || step == "reader") {
                frame->showKeyInLayout(QStringLiteral("search"));
                QTimer::singleShot(300, &root, [&root, step] {
                    if (auto* search = visible<korvane::SearchPage>(&root))
                        search->setQuery(QStringLiteral("contrat"));
                    QTimer::singleShot(1200, &root, [&root, step] {
                        pressHit(&root, QStringLiteral("Contrat cadre signé.pdf"),
                            step == "reader" ? Qt::LeftButton : Qt::RightButton);
                    });
                });
            } else if (step == "team") {
                korvane::fireAndForget(fixture.locator->get<korvane::ActiveDriveCubit>().select(QStringLiteral("d-team")),
                    QStringLiteral("preview"));
            } else if (step == "new-document") {
                frame->newDocument(korvane::BlankDocumentType::Word);
                QTimer::singleShot(800, &root, [&root] {
                    for (auto* button : root.window()->findChildren<korvane::AppButton*>(QStringLiteral("textInputConfirm")))
                        button->click();
                });
            }
        });
    });
    return app.exec();
}
