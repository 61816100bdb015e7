// korvane_share_open_trash_preview [--scene S] [--width W] [--height H] [--cached] [--trash-fails N]
//   [--map <file>]
// The real application over the loopback fake service, signed in as Jeanne on her
// personal drive (the sample tree, which she manages), for the screens a share, a
// shared file and a trash that cannot be read lead to, walked by hand or by
// scripts/screenshots/share-open-trash-walk.sh:
//   --scene files: the files as they come. "Partager" on a file finds "Claire Martin"
//     in the directory; the details ("Details" in the title bar, or "Afficher les
//     détails") list the file's shares, and "Contrat cadre signé.pdf" has a history
//     ("Activite": created, a version with a long summary, downloaded, a link revoked).
//   --scene shared: "Partagés avec moi" opened from the sidebar: Claire's "Plan de
//     charge.pdf" (its pages rendered by the service), "Budget équipe.xlsx", "Atelier.png"
//     and the folder "Livrables".
//   --scene trash: "Corbeille" opened from the sidebar.
//   --cached: the download cache holds a copy of "Plan de charge.pdf" (a file of its own
//     in the cache folder, recorded as a finished download).
//   --trash-fails N: the first N readings of the trash fail (500), the next ones list
//     two items.
// A file opened "with its local application" goes to this program's stand-in for the
// desktop's applications: a small window titled "Application locale" naming the file.
// --map <file>: twice a second, the centres of the named widgets on screen, of the
// buttons by their text ("text:<text>"), of the tabs by their label ("tab:<label>"), of
// the list's rows ("row:<name>") and of the shared items ("shared:<name>") by their
// name, spaces as "_", as "name x y" lines
// in screen coordinates; the first line "#focus <name>" names the widget holding the
// keyboard, for walks with xdotool.
#include "preview_support/walk_map.h"
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "data_engine/app_database.h"
#include "data_engine/download_task_store.h"
#include "core/common/clock.h"
#include "features/download/application/download_manager.h"
#include "features/collaboration/presentation/shared_item_tile.h"
#include "features/shell/presentation/root_scaffold.h"
#include "platform_adapter/platform_paths.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_item_links.h"
#include "support/fake_notifications.h"
#include "support/fake_previews.h"
#include "support/fake_shares.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTabBar>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

using korvane::test::FakeDriveTree;
using korvane::test::FakeResponse;
using korvane::test::RecordedRequest;

const QString kClaireDrive = QStringLiteral("d-claire");
const QString kPlanId = QStringLiteral("s-plan");

QCoro::Task<> signInJeanne(korvane::AuthCubit* session)
{
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    co_await session->login(email, password);
}

// The desktop's application for a file, as this preview stands it in: a window saying
// which file it was given.
class LocalApplication : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void openUrl(const QUrl& url)
    {
        auto* window = new QLabel(QStringLiteral("Application locale\n\n") + QFileInfo(url.toLocalFile()).fileName());
        window->setObjectName(QStringLiteral("localApplicationWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("Application locale"));
        window->setAlignment(Qt::AlignCenter);
        window->setMargin(24);
        window->resize(360, 160);
        window->move(40, 40);
        window->show();
        m_windows.append(window);
    }

public:
    QList<QPointer<QWidget>> m_windows;
};

QJsonObject sharedJson(const QString& id, const QString& name, const QString& mime, qint64 size,
    const QString& permission, bool publicLink)
{
    QJsonObject item { { "id", id }, { "driveId", kClaireDrive }, { "name", name },
        { "type", mime.isEmpty() ? "FOLDER" : "FILE" }, { "sizeBytes", size },
        { "updatedAt", "2026-03-10T08:00:00Z" }, { "createdAt", "2026-03-02T08:00:00Z" } };
    if (!mime.isEmpty())
        item.insert(QStringLiteral("mimeType"), mime);
    return QJsonObject { { "item", item }, { "share", QJsonObject { { "permission", permission } } },
        { "sharedByUserId", "u-claire" }, { "sharedAt", "2026-03-04T09:30:00Z" }, { "publicLink", publicLink } };
}

// A copy of the plan in the download cache, as a finished download leaves it.
QCoro::Task<> cachePlan(korvane::DownloadTaskStore* tasks, QString path)
{
    korvane::DownloadCompletion completion;
    completion.taskId = korvane::DownloadTaskStore::taskIdFor(kClaireDrive, kPlanId);
    completion.itemId = kPlanId;
    completion.cachedPath = path;
    completion.size = QFileInfo(path).size();
    co_await tasks->complete(std::move(completion));
}

// Where a walk can click, with the focus first.
void writeMap(const QString& path, QWidget* window)
{
    korvane::preview::writeWalkMap(path, [window](QTextStream& out) {
        const auto spaced = [](QString name) { return name.replace(QLatin1Char(' '), QLatin1Char('_')); };
        if (QWidget* focused = QApplication::focusWidget())
            out << "#focus " << (focused->objectName().isEmpty() ? QStringLiteral("-") : focused->objectName()) << '\n';
        QList<QWidget*> roots { window };
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != window && top->isVisible())
                roots.append(top);
        }
        for (QWidget* root : roots) {
            const auto reachable = [root](QWidget* widget, const QPoint& global) {
                if (!root->rect().contains(root->mapFromGlobal(global)))
                    return false;
                QWidget* under = QApplication::widgetAt(global);
                return !under || under == widget || widget->isAncestorOf(under);
            };
            QList<QWidget*> widgets = root->findChildren<QWidget*>();
            widgets.prepend(root);
            for (QWidget* widget : widgets) {
                if (!widget->isVisible() || widget->width() <= 0)
                    continue;
                // A strip scrolls its tabs: each tab is looked at, wherever the bar's middle is.
                if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                    for (int i = 0; i < tabs->count(); ++i) {
                        const QPoint at = tabs->mapToGlobal(tabs->tabRect(i).center());
                        if (reachable(tabs, at))
                            out << "tab:" << spaced(tabs->tabText(i)) << ' ' << at.x() << ' ' << at.y() << '\n';
                    }
                }
                const QPoint mid = widget->mapToGlobal(widget->rect().center());
                if (!reachable(widget, mid))
                    continue;
                if (!widget->objectName().isEmpty())
                    out << widget->objectName() << ' ' << mid.x() << ' ' << mid.y() << '\n';
                if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
                    out << "text:" << spaced(button->text()) << ' ' << mid.x() << ' ' << mid.y() << '\n';
                if (auto* tile = qobject_cast<korvane::SharedItemTile*>(widget)) {
                    const QPoint at = tile->mapToGlobal(QPoint(tile->width() / 3, tile->height() / 2));
                    out << "shared:" << spaced(tile->shared().item.name) << ' ' << at.x() << ' ' << at.y() << '\n';
                }
                if (auto* rows = qobject_cast<QListView*>(widget); rows && rows->objectName() == u"filesRows") {
                    for (int row = 0; row < rows->model()->rowCount(); ++row) {
                        const QModelIndex index = rows->model()->index(row, 0);
                        const QRect rect = rows->visualRect(index);
                        if (!rows->viewport()->rect().contains(rect.center()))
                            continue;
                        // Right of the name's start, where a click selects the row.
                        const QPoint at = rows->viewport()->mapToGlobal(rect.center() + QPoint(rect.width() / 4, 0));
                        if (reachable(rows->viewport(), at))
                            out << "row:" << spaced(index.data().toString()) << ' ' << at.x() << ' ' << at.y() << '\n';
                    }
                }
            }
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-share-open-trash-preview"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sceneOption(
        QStringLiteral("scene"), QStringLiteral("files, shared or trash"), QStringLiteral("scene"), QStringLiteral("files"));
    const QCommandLineOption widthOption(
        QStringLiteral("width"), QStringLiteral("window width"), QStringLiteral("pixels"), QStringLiteral("1440"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("window height"), QStringLiteral("pixels"), QStringLiteral("900"));
    const QCommandLineOption cachedOption(QStringLiteral("cached"), QStringLiteral("the plan is in the download cache"));
    const QCommandLineOption trashFailsOption(QStringLiteral("trash-fails"),
        QStringLiteral("readings of the trash that fail first"), QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption mapOption(
        QStringLiteral("map"), QStringLiteral("file the clickable places are written to"), QStringLiteral("file"));
    parser.addOptions({ sceneOption, widthOption, heightOption, cachedOption, trashFailsOption, mapOption });
    parser.process(app);
    const QString scene = parser.value(sceneOption);

    LocalApplication localApplication;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &localApplication, "openUrl");

    korvane::test::RootFixture fixture;
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    korvane::test::FakeService& service = fixture.service;
    const QDateTime now = QDateTime::currentDateTimeUtc();

    FakeDriveTree mine = FakeDriveTree::sample(QStringLiteral("d-me"), now);
    mine.serve(service);
    mine.serveOperations(service);
    QJsonObject personal = korvane::test::rootDriveJson("d-me", "PERSONAL");
    personal.insert(QStringLiteral("name"), QStringLiteral("Mon drive"));
    personal.insert(QStringLiteral("rootItemId"), mine.rootId());
    service.on("GET", "/api/v1/me/drive", FakeResponse::data(personal));
    service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(personal));
    service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { personal }));
    service.on("GET", "/api/v1/drives/:d/items/:id/shares/resolved",
        FakeResponse::data(QJsonObject { { "effectivePermission", "MANAGE" } }));

    // The contract's history, as the details' "Activite" lists it.
    QString contract;
    for (const QJsonObject& child : mine.children(mine.rootId())) {
        if (child.value(QStringLiteral("name")).toString() == u"Contrat cadre signé.pdf")
            contract = child.value(QStringLiteral("id")).toString();
    }
    korvane::test::FakeNotifications inbox;
    inbox.addActivity(QStringLiteral("a1"), 1, QStringLiteral("file_created"),
        QStringLiteral("Jeanne a déposé « Contrat cadre signé.pdf »"), now.addDays(-9), contract, true);
    inbox.addActivity(QStringLiteral("a2"), 2, QStringLiteral("version_created"),
        QStringLiteral("Version 2 enregistrée après relecture par le service juridique, avec les annexes tarifaires "
                       "mises à jour et la clause de confidentialité reformulée à la demande du client"),
        now.addDays(-6), contract, true);
    inbox.addActivity(QStringLiteral("a3"), 3, QStringLiteral("FILE_DOWNLOADED"),
        QStringLiteral("Claire Martin a téléchargé le fichier"), now.addDays(-2), contract, true);
    inbox.addActivity(QStringLiteral("a4"), 4, QStringLiteral("share_revoked"),
        QStringLiteral("Le lien public a été supprimé"), now.addDays(-1), contract, true);
    inbox.serve(service);

    // Sharing: Claire and a team in the directory, no public link yet.
    korvane::test::FakeShares shares(service);
    shares.addRecipient(QJsonObject { { "id", "u-claire" }, { "type", "USER" }, { "displayName", "Claire Martin" },
        { "email", "claire.martin@exemple.fr" } });
    shares.addRecipient(QJsonObject { { "id", "g-ventes" }, { "type", "GROUP" }, { "displayName", "Équipe Ventes" } });
    korvane::test::FakeItemLinks links(service);

    // What Claire shared with Jeanne, and nothing shared by Jeanne yet.
    service.on("GET", "/api/v1/drives/shared-with-me",
        FakeResponse::json(200,
            QJsonObject { { "data",
                              QJsonArray { sharedJson(kPlanId, QStringLiteral("Plan de charge.pdf"),
                                               QStringLiteral("application/pdf"), 482'113, QStringLiteral("VIEW"), false),
                                  sharedJson(QStringLiteral("s-budget"), QStringLiteral("Budget équipe.xlsx"),
                                      QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
                                      48'000, QStringLiteral("EDIT"), true),
                                  sharedJson(QStringLiteral("s-atelier"), QStringLiteral("Atelier.png"),
                                      QStringLiteral("image/png"), 96'000, QStringLiteral("VIEW"), false),
                                  sharedJson(QStringLiteral("s-livrables"), QStringLiteral("Livrables"), QString(), 0,
                                      QStringLiteral("COMMENT"), false) } },
                { "pagination", QJsonObject { { "page", 1 }, { "size", 20 }, { "totalPages", 1 } } } }));
    service.on("GET", "/api/v1/drives/shared-by-me", FakeResponse::data(QJsonArray {}));
    korvane::test::FakePreviews previews;
    previews.items.insert(kPlanId,
        { .preview = korvane::test::FakePreviews::png(QSize(595, 842), QColor(0xf4, 0xf4, 0xf4)),
            .content = QByteArrayLiteral("%PDF-1.4\n%%EOF\n"),
            .pageCount = 2,
            .pages = { korvane::test::FakePreviews::png(QSize(595, 842), QColor(0xf4, 0xf4, 0xf4)),
                korvane::test::FakePreviews::png(QSize(595, 842), QColor(0xe8, 0xee, 0xf7)) } });
    previews.items.insert(QStringLiteral("s-atelier"),
        { .preview = korvane::test::FakePreviews::png(QSize(320, 200), QColor(0x2a, 0x9d, 0xd8)) });
    previews.serve(service);

    // The trash: unreadable for its first readings, then two items.
    const int failing = parser.value(trashFailsOption).toInt();
    auto readings = std::make_shared<int>(0);
    const QJsonObject trashedFile = mine.item(mine.addFile(mine.rootId(), QStringLiteral("Ancien devis.pdf"),
        QStringLiteral("application/pdf"), 91'000, now.addDays(-3)));
    const QJsonObject trashedFolder = mine.item(mine.addFolder(mine.rootId(), QStringLiteral("Brouillons"), now.addDays(-8)));
    mine.remove(trashedFile.value(QStringLiteral("id")).toString());
    mine.remove(trashedFolder.value(QStringLiteral("id")).toString());
    service.on("GET", "/api/v1/drives/:d/trash", [failing, readings, trashedFile, trashedFolder](const RecordedRequest&) {
        if (++*readings <= failing)
            return FakeResponse::error(500, QStringLiteral("Service indisponible"));
        return FakeResponse::data(QJsonArray { trashedFile, trashedFolder });
    });

    if (parser.isSet(cachedOption)) {
        const QString folder
            = korvane::DownloadManager::defaultCacheFolder(fixture.locator->get<korvane::PlatformPaths>())();
        QDir().mkpath(folder);
        const QString copy = QDir(folder).filePath(QStringLiteral("Plan de charge.pdf"));
        QFile file(copy);
        if (file.open(QIODevice::WriteOnly))
            file.write(previews.items.value(kPlanId).content);
        file.close();
        korvane::DownloadTaskStore tasks(fixture.locator->get<korvane::AppDatabase>(), fixture.locator->get<korvane::Clock>());
        korvane::test::runTask(cachePlan(&tasks, copy));
    }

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
    korvane::fireAndForget(signInJeanne(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));
    bool started = false;
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root, [&](const QString& location) {
        if (location != QLatin1String("/") || started)
            return;
        started = true;
        QTimer::singleShot(900, &root, [&root, scene] {
            auto* frame = root.findChild<korvane::RootScaffold*>();
            if (!frame)
                return;
            if (scene == u"shared")
                frame->selectSidebarEntry(QStringLiteral("shared"));
            else if (scene == u"trash")
                frame->selectSidebarEntry(QStringLiteral("trash"));
        });
    });
    return app.exec();
}

#include "main.moc"
