// Shows the file browser of drive "d1" as a grid with thumbnails over the loopback fake
// service: `--step root` (the root's compact tiles), `folder` (a folder of pictures,
// drawings, texts and documents as cards), `side-panel` (the folder with one picture
// selected, the summary panel at the right), `details` (the details of a picture,
// docked at the right of a wide window, else in their dialog) or `dialog` (the details
// dialog whatever the width); `--width`, `--theme dark`.
#include "features/files/application/files_browser_bloc.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/thumbnail_loader.h"
#include "features/files/data/preview_remote_datasource.h"
#include "features/files/presentation/blank_document_placeholder.h"
#include "features/files/presentation/details_dialog.h"
#include "features/files/presentation/files_browser_actions.h"
#include "files_browser/page_fixture.h"
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "support/fake_previews.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <memory>

namespace {

using korvane::test::FakePreviews;

// Encodes in memory through a buffer that writes straight into the returned array; format is a Qt
// image format name such as "JPG" or "PNG".
QByteArray encoded(const QImage& image, const char* format)
{
    // Declared before the buffer, which points to it and so must be destroyed first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A landscape: sky, sun and sea, in the colours given.
QByteArray landscape(QSize size, QColor sky, QColor sea)
{
    // No alpha channel is needed: the gradient covers the whole image and JPG could not keep one.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky.lighter(130));
    // The two stops at 0.6 and 0.61 make the horizon look sharp: for a height of 320 the colour
    // changes from sky to sea between y = 192 and about y = 195.
    gradient.setColorAt(0.6, sky);
    gradient.setColorAt(0.61, sea);
    gradient.setColorAt(1, sea.darker(140));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 220, 120));
    painter.setPen(Qt::NoPen);
    // Both radii come from the width, so the sun stays round. At 480 x 320 its centre is (336,
    // 144) and its radius 38.4; it ends at about y = 182, just above the horizon.
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.45), size.width() * 0.08, size.width() * 0.08);
    return encoded(image, "JPG");
}

// A page of a document as the service renders it: a title and lines of text.
QByteArray documentPage(QColor accent)
{
    QImage image(QSize(300, 400), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(30, 36, 180, 18), accent);
    for (int line = 0; line < 14; ++line)
        painter.fillRect(QRect(30, 80 + line * 20, line % 4 == 3 ? 150 : 240, 8), QColor(200, 204, 210));
    return encoded(image, "PNG");
}

// What the service renders for a new, empty office document.
QByteArray blankPage()
{
    // A single colour throughout, so that the near-uniform image detector set in main() has
    // something to recognise.
    QImage image(240, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    return encoded(image, "PNG");
}

// The items kept on this device, as the pinning subsystem would publish them.
class PinnedIds : public korvane::StateHolder<QSet<QString>> {
public:
    PinnedIds()
        : korvane::StateHolder<QSet<QString>>({})
    {
    }
    // Opens publish() to main(), which replaces the whole set rather than adding to it.
    void set(const QSet<QString>& ids) { publish(ids); }
};

// The size of this array is also given to the tree as the file size, so the listing agrees with
// the content.
const QByteArray kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<rect x="8" y="8" width="84" height="84" rx="16" fill="#1565C0"/>
<circle cx="50" cy="44" r="18" fill="#FFFFFF"/><rect x="26" y="68" width="48" height="10" rx="5" fill="#90CAF9"/></svg>)";

// Its size() counts bytes, not characters, which is what a file size needs.
const QByteArray kText = "# Notes de réunion\n\n- Valider le budget 2026\n- Relancer le fournisseur\n"
                         "- Préparer la démo client\n\nProchaine réunion : jeudi 10h.\nResponsable : Jeanne\n";

} // namespace

// Fills the fake tree and its previews first, then selects the drive and shows the page. From
// there a state handler moves the scene on as listings arrive, so no step relies on a fixed
// loading time.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("step"),
        QStringLiteral("root, folder, side-panel, details or dialog"), QStringLiteral("folder"), 1400);
    commandLine.process(app);
    const QString step = commandLine.scene();

    korvane::test::PageFixture fixture;
    if (!fixture.start())
        qFatal("the loopback service could not start");
    FakePreviews previews;
    korvane::test::FakeDriveTree& tree = *fixture.tree;
    // Dates are counted back from the fixture's own clock, not read from the system here.
    const QDateTime now = fixture.files->clock.nowUtc();
    // The id is looked up by name in the tree the fixture supplies. The files added below all go
    // under it, so that folder must exist under this exact name.
    QString photos;
    for (const QJsonObject& child : tree.children(tree.rootId())) {
        if (child.value(QStringLiteral("name")).toString() == QLatin1String("Photos de vacances"))
            photos = child.value(QStringLiteral("id")).toString();
    }
    tree.addFolder(photos, QStringLiteral("Retouchées"), now.addDays(-2));
    // Adds the file, then stores its preview under the id the tree returned. The 2.4 MB is just
    // the listed size; the image itself is a small 480 x 320 drawing.
    const auto picture = [&](const QString& parent, const QString& name, QColor sky, QColor sea) {
        const QString id = tree.addFile(parent, name, QStringLiteral("image/jpeg"), 2'400'000, now.addDays(-3));
        previews.items.insert(id, { 200, landscape(QSize(480, 320), sky, sea), {}, QStringLiteral("READY") });
    };
    picture(photos, QStringLiteral("Calanques.jpg"), QColor(80, 160, 230), QColor(20, 90, 140));
    picture(photos, QStringLiteral("Coucher de soleil 2.jpg"), QColor(240, 140, 80), QColor(90, 60, 110));
    picture(photos, QStringLiteral("Port de Cassis.jpg"), QColor(120, 190, 240), QColor(30, 120, 120));
    const QString drawing
        = tree.addFile(photos, QStringLiteral("Logo.svg"), QStringLiteral("image/svg+xml"), kSvg.size());
    // Here the status is 404 and the bytes sit in the third place, not the second: there is no
    // rendered image, just the source of the drawing. The Markdown notes below are set up the same
    // way.
    previews.items.insert(drawing, { 404, {}, kSvg, {} });
    const QString notes
        = tree.addFile(photos, QStringLiteral("Notes.md"), QStringLiteral("text/markdown"), kText.size());
    previews.items.insert(notes, { 404, {}, kText, {} });
    const QString report
        = tree.addFile(photos, QStringLiteral("Itinéraire.pdf"), QStringLiteral("application/pdf"), 180'000);
    previews.items.insert(report, { 200, documentPage(QColor(211, 47, 47)), {}, QStringLiteral("READY") });
    const QString budget = tree.addFile(photos, QStringLiteral("Budget voyage.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 24'000);
    // The service answers 200 with an empty page, so this spreadsheet differs from a file without
    // a thumbnail: the image arrives and the blank detector has to judge it.
    previews.items.insert(budget, { 200, blankPage(), {}, QStringLiteral("READY") });
    // Begins with the report inside the folder; the root loop below adds two root items, so both
    // levels have pinned entries.
    QSet<QString> pinnedIds { report };
    // Gets no entry in previews, unlike the other files added here.
    tree.addFile(photos, QStringLiteral("Souvenirs.zip"), QStringLiteral("application/zip"), 88'000'000);
    for (const QJsonObject& child : tree.children(tree.rootId())) {
        const QString id = child.value(QStringLiteral("id")).toString();
        const QString name = child.value(QStringLiteral("name")).toString();
        if (name == QLatin1String("Documents") || name == QLatin1String("Plage.jpg"))
            pinnedIds.insert(id);
        if (name == QLatin1String("Plage.jpg"))
            previews.items.insert(
                id, { 200, landscape(QSize(480, 320), QColor(100, 180, 240), QColor(230, 210, 160)), {}, {} });
        else if (name.endsWith(QLatin1String(".pdf")))
            previews.items.insert(id, { 200, documentPage(QColor(21, 101, 192)), {}, {} });
    }
    // The name is compared whole, so "Coucher de soleil 2.jpg", which has its picture already, is
    // not matched.
    for (const QJsonObject& child : tree.children(photos)) {
        if (child.value(QStringLiteral("name")).toString() == QLatin1String("Coucher de soleil.png"))
            previews.items.insert(child.value(QStringLiteral("id")).toString(),
                { 200, landscape(QSize(480, 320), QColor(250, 170, 90), QColor(60, 50, 110)), {}, {} });
    }
    previews.serve(fixture.files->service);
    // The loader takes this object by reference, so it is declared first and destroyed last.
    korvane::PreviewRemoteDatasource remote(*fixture.files->client);
    korvane::ThumbnailLoader thumbnails(remote);
    thumbnails.setBlankDetector(&korvane::BlankDocumentPlaceholder::isNearUniformImageAsync);
    fixture.thumbnails = &thumbnails;
    PinnedIds pinned;
    // The ids are published and handed to the fixture before showPage(), so they are in place when
    // the page is built.
    pinned.set(pinnedIds);
    fixture.pinnedItems = &pinned;
    fixture.viewMode.toggle();
    fixture.selectDrive();

    korvane::FilesBrowserBloc& browser = *fixture.files->bloc;
    korvane::FilesBrowserPage& page = fixture.showPage(commandLine.width(), 860);
    korvane::AppL10n::provide(&page, QStringLiteral("fr"));
    page.move(0, 0);
    // Shared flags, because the slot's captures are const and the state may change many times.
    // They keep the folder and the dialog from being opened twice.
    auto opened = std::make_shared<bool>(false);
    auto dialogShown = std::make_shared<bool>(false);
    // Runs on each state change: the root listing leads to the folder, and the folder listing to
    // the selection or the details. States other than a loaded listing are passed over, and "root"
    // stops at the first check.
    QObject::connect(&browser, &korvane::StateHolderBase::stateChanged, &page, [&, opened, dialogShown] {
        const auto* loaded = browser.as<korvane::FilesBrowserLoaded>();
        if (!loaded || step == QLatin1String("root"))
            return;
        if (loaded->isRoot() && !*opened) {
            for (const korvane::DriveItem& item : loaded->items) {
                if (item.id == photos) {
                    *opened = true;
                    // The flag is set before the event is added, so a root state published during
                    // the call cannot open the folder again.
                    browser.add(korvane::OpenFolder { item });
                }
            }
            return;
        }
        // Nine entries are added to the folder above, so fewer than 8 means the listing is not the
        // full one yet. The selection test matters because a second toggle() would unselect the
        // picture.
        if (loaded->isRoot() || loaded->items.size() < 8 || page.selection().count() > 0
            || step == QLatin1String("folder"))
            return;
        for (const korvane::DriveItem& item : loaded->items) {
            if (item.name != QLatin1String("Calanques.jpg"))
                continue;
            if (step == QLatin1String("side-panel")) {
                page.selection().toggle(item);
            } else if (step == QLatin1String("details")) {
                // Copied because the timer fires 300 ms later, when the state that holds the item
                // may have been replaced.
                const korvane::DriveItem chosen = item;
                QTimer::singleShot(300, &page,
                    [&page, chosen] { page.actions().onItemAction(chosen, korvane::ItemAction::showDetails); });
                // Happens now, ahead of the timer above, so the picture is already selected when
                // its details are requested.
                page.selection().toggle(item);
            } else if (step == QLatin1String("dialog") && !*dialogShown) {
                *dialogShown = true;
                // This step selects nothing, so the selection test above cannot stop a repeat;
                // dialogShown does. The context points to objects that live in main() until the
                // event loop ends.
                korvane::DetailsDialogContext details { &browser, &thumbnails, QStringLiteral("Moi") };
                korvane::openDetailsDialog(&page, details, item);
            }
        }
    });
    return app.exec();
}
