// Runs the root view, signed in as "u-1", over the loopback fake service with a drive of
// files the viewers show: a photograph, a vector image, a 4-page PDF, three new office
// documents whose pages render blank, a vector image above the preview limit, a small
// text file and a long log. `--open <name>` opens that file as the browser's open action
// does; `--reader <name>` opens the page-by-page reader; `--page <n>` turns the reader
// to a page (from 1); `--info` opens the information dialog of the preview;
// `--fail-page <n>` makes that page of every document answer 503; `--theme dark`.
#include "app/root/korvane_app.h"
#include "app/root_fixture.h"
#include "app/startup/preview_actions.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "core/locator/service_locator.h"
#include "design_system/theme/theme_cubit.h"
#include "features/preview/presentation/pdf_reader_page.h"
#include "features/shell/presentation/root_scaffold.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_previews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {

using korvane::test::FakePreviews;
using korvane::test::FakeResponse;

// Login is awaited through a pointer, so the cubit must outlive the coroutine. In main() the
// locator of the fixture holds it until the event loop has ended.
QCoro::Task<> documentPreviewSignIn(korvane::AuthCubit* session)
{
    // Both credentials are locals of the coroutine, so they stay alive in its frame while login is
    // suspended waiting for its reply.
    const QString email = QStringLiteral("jeanne.martin@exemple.fr");
    const QString password = QStringLiteral("motdepasse");
    QCoro::Task<> signingIn = session->login(email, password);
    co_await std::move(signingIn);
}

// PNG keeps each pixel exactly, so a colour as close to white as that of
// documentPreviewBlankPage() is still the same once decoded.
QByteArray documentPreviewPng(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first and therefore outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A landscape: sky, sun and hills, so that zooming shows something.
QByteArray documentPreviewPhoto()
{
    QImage image(1600, 1067, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from y = 0 to 700 only; below that the last colour continues, mostly
    // behind the hills.
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, QColor(0x1E, 0x3A, 0x8A));
    sky.setColorAt(1, QColor(0xF9, 0xA8, 0x5B));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xFD, 0xE0, 0x47));
    // Without a pen, the sun and both hills are drawn with no outline.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(1100, 520), 120, 120);
    painter.setBrush(QColor(0x16, 0x65, 0x34));
    // Both hills are ellipses centred below the bottom edge at 1067, so only their upper arcs
    // show. This one peaks at 1150 - 500 = 650, the next at 1200 - 480 = 720, and the later one
    // covers the earlier where they cross.
    painter.drawEllipse(QPointF(300, 1150), 900, 500);
    painter.setBrush(QColor(0x14, 0x53, 0x2D));
    painter.drawEllipse(QPointF(1300, 1200), 900, 480);
    return documentPreviewPng(image);
}

// A rendered document page: a title and lines of text in grey bars, numbered.
QByteArray documentPreviewPage(int number, const QString& title)
{
    // 1754 / 1240 is about 1.414, the proportions of a portrait A4 sheet.
    QImage image(1240, 1754, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is painted over
    // it.
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(54);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x1E, 0x29, 0x3B));
    painter.drawText(QRect(120, 120, 1000, 90), Qt::AlignLeft, title);
    for (int line = 0; line < 34; ++line) {
        const int width = 700 + (line * 97) % 300;
        painter.fillRect(QRect(120, 280 + line * 40, width, 14), QColor(0xCB, 0xD5, 0xE1));
    }
    font.setPixelSize(30);
    font.setBold(false);
    // The painter keeps its own copy of the font, so the smaller size counts only once it is set
    // again.
    painter.setFont(font);
    painter.drawText(QRect(0, 1660, 1240, 50), Qt::AlignCenter, QStringLiteral("%1").arg(number));
    return documentPreviewPng(image);
}

// A page with nothing on it: one even colour, a single step below pure white in each channel.
QByteArray documentPreviewBlankPage()
{
    QImage image(1240, 1754, QImage::Format_RGB32);
    image.fill(QColor(0xFE, 0xFE, 0xFE));
    return documentPreviewPng(image);
}

const char* const kDocumentPreviewSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
<rect x="20" y="20" width="360" height="260" rx="24" fill="#DBEAFE"/>
<circle cx="140" cy="150" r="70" fill="#2563EB"/>
<polygon points="250,80 340,230 160,230" fill="#F59E0B"/>
<text x="200" y="270" font-size="22" text-anchor="middle" fill="#1E293B">Logo vectoriel</text>
</svg>)";

// Lookups from a file's display name, filled by `add` in main() and read when a file is opened
// from the command line. Names must be unique, since a second file of the same name would replace
// the first entry.
struct DocumentPreviewFiles {
    QHash<QString, QString> idsByName;
    QHash<QString, qint64> sizesByName;
};

} // namespace

// The fixture, the drive and the answers are set up first, then the window is shown and the
// sign-in started. Opening a file waits for the router to reach "/". The objects captured by
// reference are locals of main(), alive until exec() returns.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-document-preview"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption openOption(QStringLiteral("open"), QStringLiteral("opens the file"), QStringLiteral("name"));
    const QCommandLineOption readerOption(
        QStringLiteral("reader"), QStringLiteral("opens the reader on the file"), QStringLiteral("name"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("reader page, from 1"), QStringLiteral("n"));
    const QCommandLineOption infoOption(QStringLiteral("info"), QStringLiteral("opens the information dialog"));
    const QCommandLineOption failPageOption(
        QStringLiteral("fail-page"), QStringLiteral("that page answers 503"), QStringLiteral("n"));
    const QCommandLineOption themeOption(
        QStringLiteral("theme"), QStringLiteral("light or dark"), QStringLiteral("mode"), QStringLiteral("light"));
    parser.addOptions({ openOption, readerOption, pageOption, infoOption, failPageOption, themeOption });
    // Ends the process here on --help or on an unknown option.
    parser.process(app);

    korvane::test::RootFixture fixture;
    // The theme travels through the stored preferences, so it is written before the fixture starts
    // and before the window is built.
    fixture.preferences->setString(korvane::ThemeCubit::kModeKey, parser.value(themeOption));
    if (!fixture.start())
        return 1;
    fixture.answerSignIn(QStringLiteral("u-1"));
    // "d-me" has to be the same here, in the tree below and in the DriveItem built when a file is
    // opened.
    fixture.service.on("GET", "/api/v1/me/drive", FakeResponse::data(korvane::test::rootDriveJson("d-me", "PERSONAL")));
    fixture.service.on("GET", "/api/v1/drives/d-me/items/:itemId/shares/resolved",
        FakeResponse::data(QJsonObject { { "effectivePermission", "OWNER" } }));

    korvane::test::FakeDriveTree tree(QStringLiteral("d-me"));
    FakePreviews previews;
    DocumentPreviewFiles files;
    // Registers one file everywhere under the id the tree gives it: the drive listing, the two
    // name lookups and the preview answers. `size` is only the announced size and need not match
    // the bytes in `item`; the photograph announces 2,400,000 and has no content at all.
    const auto add = [&](const QString& name, const QString& mime, qint64 size, FakePreviews::Item item) {
        const QString id = tree.addFile(tree.rootId(), name, mime, size);
        files.idsByName.insert(name, id);
        files.sizesByName.insert(name, size);
        previews.items.insert(id, item);
        return id;
    };
    // Pages count from 1 on the command line and from 0 in the fake: `--fail-page 2` gives 1. A
    // missing or non-numeric value reads as 0 and gives -1, which turns the failure off.
    const int failPage = parser.value(failPageOption).toInt() - 1;
    // Works on a copy, so the caller's item is unchanged and the result has to be the one passed
    // to `add`.
    const auto withFailure = [failPage](FakePreviews::Item item) {
        if (failPage >= 0)
            item.pageStatuses.insert(failPage, 503);
        return item;
    };

    FakePreviews::Item photo;
    photo.preview = documentPreviewPhoto();
    add(QStringLiteral("Coucher de soleil.jpg"), QStringLiteral("image/jpeg"), 2'400'000, photo);

    // Small files whose headers announce a picture beyond the memory limit, and an endless strip.
    FakePreviews::Item bomb;
    // 60000 x 60000 is 3.6 billion pixels, about 14.4 GB at four bytes each, announced by a
    // handful of bytes.
    bomb.content = FakePreviews::announcing("PNG", QSize(60000, 60000));
    bomb.preview = bomb.content;
    // The listed size is the real byte count, so the file looks small until its header is read.
    add(QStringLiteral("Photo piégée.png"), QStringLiteral("image/png"), bomb.content.size(), bomb);
    FakePreviews::Item strip;
    // 40 x 65000 is only 2.6 million pixels, about 10 MB at four bytes each: here the shape is
    // extreme, not the memory.
    strip.content = FakePreviews::announcing("JPEG", QSize(40, 65000));
    strip.preview = strip.content;
    add(QStringLiteral("Bande sans fin.jpg"), QStringLiteral("image/jpeg"), strip.content.size(), strip);

    FakePreviews::Item vector;
    // Only the content is set, with no rendered preview, so the drawing has to come from the SVG
    // source itself.
    vector.content = kDocumentPreviewSvg;
    add(QStringLiteral("Logo.svg"), QStringLiteral("image/svg+xml"), vector.content.size(), vector);

    // An empty item is enough: what matters is the announced size, 14 x 1,048,576 = 14,680,064
    // bytes.
    FakePreviews::Item hugeVector;
    add(QStringLiteral("Plan du site.svg"), QStringLiteral("image/svg+xml"), 14'680'064, hugeVector);

    FakePreviews::Item report;
    report.preview = documentPreviewPage(1, QStringLiteral("Rapport annuel 2026"));
    report.pageCount = 4;
    // `page` is the number printed on the sheet; the list itself starts at 0, so page 1 lands at
    // index 0. The number of pages appended has to agree with pageCount.
    for (int page = 1; page <= 4; ++page)
        report.pages.append(documentPreviewPage(page, QStringLiteral("Rapport annuel 2026")));
    add(QStringLiteral("Rapport annuel.pdf"), QStringLiteral("application/pdf"), 845'000, withFailure(report));

    FakePreviews::Item note;
    // No preview for this document, although its pages exist. The first page is blank and the
    // second has text, so a blank first page does not mean an empty document.
    note.previewStatus = 404;
    note.pageCount = 2;
    note.pages = { documentPreviewBlankPage(), documentPreviewPage(2, QStringLiteral("Compte rendu")) };
    add(QStringLiteral("Compte rendu.docx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), 12'000,
        withFailure(note));

    FakePreviews::Item sheet;
    // Here the preview and the only page are both blank.
    sheet.preview = documentPreviewBlankPage();
    sheet.pageCount = 1;
    sheet.pages = { documentPreviewBlankPage() };
    add(QStringLiteral("Budget 2027.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 9'800, withFailure(sheet));

    FakePreviews::Item slides;
    // In HTTP, 202 means accepted but not finished, unlike the 404 of the document above.
    slides.previewStatus = 202;
    slides.pageCount = 1;
    slides.pages = { documentPreviewBlankPage() };
    add(QStringLiteral("Présentation client.pptx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"), 31'000,
        withFailure(slides));

    FakePreviews::Item notes;
    // The tags are part of the text, so the screen shows at once whether the viewer prints them
    // literally or interprets them.
    notes.content = QStringLiteral("Réunion du 14 décembre\n\n- Budget validé <b>sans</b> réserve\n"
                                   "- Prochaine étape : envoyer le <script>devis</script>\n\nÀ suivre.\n")
                        .toUtf8();
    add(QStringLiteral("notes.md"), QStringLiteral("text/markdown"), notes.content.size(), notes);

    FakePreviews::Item log;
    QByteArray lines;
    for (int line = 1; lines.size() <= 210'000; ++line)
        lines += QStringLiteral("2026-12-16 04:%1:%2 INFO synchronisation terminée, %3 fichiers vérifiés\n")
                     .arg(line / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(line % 60, 2, 10, QLatin1Char('0'))
                     .arg(line * 7)
                     .toUtf8();
    log.content = lines;
    add(QStringLiteral("synchro.log"), QStringLiteral("text/plain"), lines.size(), log);

    tree.serve(fixture.service);
    previews.serve(fixture.service);

    const korvane::KorvaneAppDependencies dependencies = korvane::rootViewDependencies(*fixture.locator);
    // Declared after the tree, the previews and the lookups, so the window is destroyed before the
    // data its callbacks refer to.
    korvane::KorvaneApp root(dependencies);
    root.resize(1280, 800);
    root.move(0, 0);
    root.show();
    korvane::fireAndForget(documentPreviewSignIn(&fixture.locator->get<korvane::AuthCubit>()), QStringLiteral("preview"));

    const QString openName = parser.value(openOption);
    const QString readerName = parser.value(readerOption);
    // Without --page this is 0, which leaves the reader on the page it opens with.
    const int page = parser.value(pageOption).toInt();
    const bool info = parser.isSet(infoOption);
    korvane::ServiceLocator* services = fixture.locator.get();
    QObject::connect(&root.router(), &korvane::Router::locationChanged, &root,
        [&root, &tree, &files, services, openName, readerName, page, info](const QString& location) {
            // Other locations, such as those passed before the sign-in is done, are ignored. Each
            // arrival at "/" schedules the opening again, not just the first.
            if (location != QLatin1String("/") || (openName.isEmpty() && readerName.isEmpty()))
                return;
            QTimer::singleShot(600, &root, [&root, &tree, &files, services, openName, readerName, page, info] {
                // The delay gives the shell time to appear. If it is still not there, nothing is
                // opened and there is no second try.
                auto* frame = root.findChild<korvane::RootScaffold*>();
                if (!frame)
                    return;
                // --reader wins when both options are given.
                const QString name = readerName.isEmpty() ? openName : readerName;
                const QJsonObject json = tree.item(files.idsByName.value(name));
                // The item is put together by hand, as no listing is read here: id, type and date
                // come from the tree's JSON, the size from the lookup. The name must match a
                // listed one exactly, such as "Logo.svg".
                korvane::DriveItem item;
                item.id = json.value(QStringLiteral("id")).toString();
                item.driveId = QStringLiteral("d-me");
                item.name = name;
                item.size = files.sizesByName.value(name);
                item.mimeType = json.value(QStringLiteral("mimeType")).toString();
                item.updatedAt = QDateTime::fromString(json.value(QStringLiteral("updatedAt")).toString(), Qt::ISODate);
                item.currentVersion = 1;
                if (!readerName.isEmpty()) {
                    korvane::openPdfReaderAction(*services)(frame, item);
                } else {
                    korvane::openInAppAction(*services)(frame, item);
                }
                // Runs 900 ms after the opening, once the viewer has had time to build. `--page 3`
                // becomes showPage(2). If no reader or no information button is found, that part
                // is skipped.
                QTimer::singleShot(900, &root, [&root, page, info] {
                    if (auto* reader = root.findChild<korvane::PdfReaderPage*>(); reader && page > 1)
                        reader->showPage(page - 1);
                    if (info) {
                        if (auto* button = root.findChild<QAbstractButton*>(QStringLiteral("previewInfo")))
                            button->click();
                    }
                });
            });
        });
    return app.exec();
}
