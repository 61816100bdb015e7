// Shows the public-link pages over the loopback fake service, in the light or dark theme.
// `--scene` picks what is shown:
//   share pages: skeleton, gate, gate-error, expired, invalid, denied, conditional,
//     image, image-refused, comments-flood (a picture with twenty thousand comments), markdown, archive,
//     archive-bomb, text, folder, folder-details, folder-gallery,
//     folder-pictures (a folder of sixty pictures in the grid),
//     folder-gallery-download (the gallery with the download's snackbar up),
//     image-download and folder-download (the page with a download's snackbar up);
//   landing page: landing, landing-metadata, landing-password, landing-progress,
//     landing-done, landing-error.
// `--token <t>` opens the share page of any link of the set instead (for walks).
#include "core/common/clock.h"
#include "services/network/http_client.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/support/timer_source.h"
#include "design_system/theme/plain_text_policy.h"
#include "design_system/toast/korva_toast.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "core/common/fire_and_forget.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "features/sharing/domain/archive_listing.h"
#include "features/sharing/presentation/gallery_pager.h"
#include "features/sharing/presentation/public_folder_view.h"
#include "features/sharing/presentation/public_link_landing_page.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "support/fake_previews.h"
#include "support/fake_public_links.h"
#include "support/fake_service.h"

#include <archive.h>
#include <archive_entry.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using korvane::test::FakePublicLinks;
using korvane::test::FakeResponse;

// A picture with some depth: sky, sea and a few boats; `hour` moves the sun and tints the sky.
QByteArray previewPicture(int hour = 0)
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    // darker() takes a percentage: hours 0, 1 and 2 give 100, 125 and 150, so hour 0 leaves the
    // colour as it is and later hours deepen it.
    sky.setColorAt(0, QColor(0xf6b26b).darker(100 + hour * 25));
    sky.setColorAt(1, QColor(hour == 1 ? 0xc9e3fd : 0xfde9c9));
    painter.fillRect(QRect(0, 0, 1600, 600), sky);
    QLinearGradient sea(0, 600, 0, 1000);
    sea.setColorAt(0, QColor(0x2f6fb0));
    sea.setColorAt(1, QColor(0x12365c));
    painter.fillRect(QRect(0, 600, 1600, 400), sea);
    painter.setBrush(QColor(0xfff3d6));
    painter.setPen(Qt::NoPen);
    // The centre moves from (1150, 470) through (750, 350) to (350, 230). With a radius of 110 its
    // lowest edge is at 580 for hour 0, just above the sea, which starts at 600.
    painter.drawEllipse(QPointF(1150 - hour * 400, 470 - hour * 120), 110, 110);
    painter.setBrush(QColor(0x1d2b3a));
    // The boats start at x 220, 550, 880 and 1210. Each hull is 160 wide at the top and 100 at the
    // bottom, so the last one ends at 1370, inside the 1600 of the picture.
    for (int i = 0; i < 4; ++i) {
        const qreal x = 220 + i * 330;
        painter.drawPolygon(QPolygonF({ QPointF(x, 700), QPointF(x + 160, 700), QPointF(x + 130, 740), QPointF(x + 30, 740) }));
        painter.drawPolygon(QPolygonF({ QPointF(x + 80, 560), QPointF(x + 80, 695), QPointF(x + 150, 695) }));
    }
    // Drawing has to be finished before the image is encoded; the painter would otherwise stay
    // active on it until the function returns.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small picture of the building site, its sky tinted by its number.
QByteArray sitePicture(int number)
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    // The modulo keeps the hue within 0 to 359: picture 1 gets 37, picture 10 gets 370 - 360 = 10.
    // As 37 and 360 share no factor, no hue comes back before 360 pictures, so the sixty of the
    // folder all differ.
    painter.fillRect(image.rect(), QColor::fromHsv((number * 37) % 360, 90, 235));
    painter.fillRect(QRect(0, 220, 480, 100), QColor(0x8a7f70));
    painter.setBrush(QColor(0x3c4a5a));
    painter.setPen(Qt::NoPen);
    // The block takes five positions, x from 60 to 260, and the narrow bar three heights, so the
    // pair of shapes repeats every 15 pictures. The block ends at 90 + 130 = 220, exactly where
    // the ground begins.
    painter.drawRect(QRect(60 + (number % 5) * 50, 90, 140, 130));
    painter.drawRect(QRect(240, 60 + (number % 3) * 30, 8, 160));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a zip wholly in memory with libarchive: folders, files of the listed sizes in bytes,
// accented names and a name holding markup. Each file's content is a single letter repeated, as
// the listing needs names and sizes rather than meaningful data.
QByteArray previewZip()
{
    // The contents add up to about 9.5 million bytes and still fit in this 1 MiB buffer, because
    // runs of one letter deflate to a tiny fraction. Less repetitive content would need a larger
    // buffer.
    QByteArray buffer(1 << 20, '\0');
    size_t used = 0;
    struct archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    const QList<QPair<QString, int>> entries { { "docs/", 0 }, { "docs/Contrat signé.pdf", 184320 },
        { "docs/annexes/plan-étage-2.png", 921600 }, { "README.txt", 2048 }, { "budget 2024.xlsx", 40960 },
        { "photos/", 0 }, { "photos/IMG_0042.jpg", 3145728 }, { "Présentation client.pptx", 5242880 },
        // A name holding markup shows as typed, in the row and in its tooltip.
        { "<b>Notes</b> &amp; <img src=\"&#47;dev&#47;zero\">suivi.txt", 512 } };
    for (const auto& [name, size] : entries) {
        struct archive_entry* entry = archive_entry_new();
        const QByteArray path = name.toUtf8();
        archive_entry_set_pathname(entry, path.constData());
        // A trailing slash is what marks a folder in the list above; it decides both the entry's
        // type and that it carries no content.
        const bool folder = name.endsWith(QLatin1Char('/'));
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        const QByteArray content(folder ? 0 : size, 'k');
        // The size belongs to the entry's header, so it is set before archive_write_header() and
        // has to equal the bytes written after it.
        archive_entry_set_size(entry, content.size());
        archive_write_header(writer, entry);
        if (!content.isEmpty())
            archive_write_data(writer, content.constData(), size_t(content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    // The count is final only after the close, which writes the zip's central directory. Cutting
    // the buffer earlier would lose the end of the archive.
    buffer.truncate(qsizetype(used));
    return buffer;
}

// One gzip member of the bytes.
QByteArray previewGzipMember(const QByteArray& bytes)
{
    // Room for input that compresses well, plus 64 KiB for small inputs. The 1 MiB run of zeros
    // gets 10485 + 65536 = 76021 bytes, the 512-byte tar header 5 + 65536.
    QByteArray buffer(bytes.size() / 100 + (1 << 16), '\0');
    size_t used = 0;
    struct archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    // The raw format adds no container of its own, so the output is just the gzip filter's work on
    // the bytes. It takes a single entry, which has to be a regular file; hence the file type set
    // below.
    archive_write_set_format_raw(writer);
    archive_write_open_memory(writer, buffer.data(), size_t(buffer.size()), &used);
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_write_header(writer, entry);
    archive_write_data(writer, bytes.constData(), size_t(bytes.size()));
    archive_entry_free(entry);
    archive_write_close(writer);
    archive_write_free(writer);
    buffer.truncate(qsizetype(used));
    return buffer;
}

// A .tar.gz of a few hundred kilobytes whose first file inflates to gigabytes of zeros.
QByteArray previewArchiveBomb()
{
    // A tar header is one 512-byte block with its fields at fixed offsets. Each replace() puts in
    // exactly as many bytes as it takes out; a value of another length would shift every field
    // after it.
    QByteArray header(512, '\0');
    header.replace(0, 9, "zeros.bin");
    header.replace(100, 7, "0000644");
    header.replace(108, 7, "0000000");
    header.replace(116, 7, "0000000");
    // 4 GiB is 2^32 bytes, or 40000000000 in octal: eleven digits, which fill the field exactly,
    // so the padding adds nothing for this size.
    header.replace(124, 11, QByteArray::number(qint64(4) << 30, 8).rightJustified(11, '0'));
    header.replace(136, 11, "00000000000");
    header[156] = '0';
    // The explicit length keeps the zero byte that belongs to the magic; from the bare literal,
    // QByteArray would stop before it.
    header.replace(257, 6, QByteArray("ustar\0", 6));
    header.replace(263, 2, "00");
    // The checksum is computed as if its own eight bytes were spaces, so they are filled in before
    // the loop adds up the block.
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    // Six octal digits and a zero byte overwrite seven of the eight spaces; the last space stays,
    // as the field's usual layout has it.
    header.replace(148, 7, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0');
    // One run of 1 MiB of zeros is compressed once and its bytes appended 300 times. That works
    // because gzip members placed end to end unpack as a single stream: first the tar header, then
    // 300 MiB of body behind an announced size of 4 GiB.
    const QByteArray member = previewGzipMember(QByteArray(1 << 20, '\0'));
    QByteArray bomb = previewGzipMember(header);
    for (int i = 0; i < 300; ++i)
        bomb += member;
    return bomb;
}

// The standard set, plus one link per kind of file and per step the service asks for.
FakePublicLinks previewLinks()
{
    // The links added below mostly start from a copy of `base`. QJsonObject::insert() replaces a
    // key that is already there, so a link can override a shared value, as the markdown one does
    // with allowComment, without touching `base` or the other links.
    FakePublicLinks set = FakePublicLinks::standardLinks();
    const QJsonObject base { { "type", "file" }, { "state", "ready" }, { "sharedBy", "Jeanne Martin" },
        { "sharedAt", "2024-08-01T09:00:00Z" }, { "allowComment", true } };
    FakePublicLinks::Link image;
    image.metadata = base;
    image.metadata.insert("name", "Vue du port.png");
    image.metadata.insert("mimeType", "image/png");
    image.content = previewPicture();
    // Taken from the content rather than written by hand, so the announced size and the bytes
    // agree. It therefore has to follow the assignment of the content, here and for the links
    // below.
    image.metadata.insert("sizeBytes", image.content.size());
    image.comments = QJsonArray { QJsonObject { { "authorName", "Paul Durand" },
                                      { "message", "Superbe lumière, on garde celle-ci pour la brochure." },
                                      { "createdAt", "2024-08-03T10:00:00Z" } },
        QJsonObject { { "authorName", "" }, { "message", "<b>Pas de HTML ici</b>" }, { "createdAt", "2024-08-04T16:20:00Z" } } };
    set.links.insert("ImageLinkToken001", image);

    // The same picture, which others filled with twenty thousand comments.
    FakePublicLinks::Link flooded = image;
    // The copy brought the picture's two comments along; they are dropped so that the count is
    // exactly twenty thousand.
    flooded.comments = {};
    for (int i = 0; i < 20000; ++i)
        flooded.comments.append(QJsonObject { { "authorName", QStringLiteral("Visiteur %1").arg(i + 1) },
            { "message", QStringLiteral("Commentaire numéro %1.").arg(i + 1) }, { "createdAt", "2024-08-03T10:00:00Z" } });
    set.links.insert("FloodedLinkToken1", flooded);

    // A small file whose header announces a picture far beyond the memory limit.
    FakePublicLinks::Link refused = image;
    refused.metadata.insert("name", "Panorama.png");
    // Only the content changes, so the size copied from the first picture has to be set again
    // afterwards. Decoded at four bytes a pixel, 60000 by 60000 would take 14.4 GB.
    refused.content = korvane::test::FakePreviews::announcing("PNG", QSize(60000, 60000));
    refused.metadata.insert("sizeBytes", refused.content.size());
    refused.comments = {};
    set.links.insert("RefusedImageTok01", refused);

    FakePublicLinks::Link markdown;
    markdown.metadata = base;
    markdown.metadata.insert("name", "Compte rendu.md");
    markdown.metadata.insert("mimeType", "text/markdown");
    markdown.metadata.insert("allowComment", false);
    // Holds a link, a remote image and raw HTML next to ordinary formatting, so that one page
    // shows how each of them is rendered.
    markdown.content = QByteArray("# Compte rendu de la réunion\n\nPrésents : **Jeanne**, *Paul*, Léa.\n\n"
                                  "## Décisions\n\n- Lancement du site le 2 septembre\n- Budget validé\n"
                                  "- Revue des maquettes vendredi\n\n> Les liens restent inertes : [site](https://exemple.fr)\n\n"
                                  "![image distante](https://exemple.fr/suivi.png)\n\n<b>Le HTML reste du texte.</b>\n");
    markdown.metadata.insert("sizeBytes", markdown.content.size());
    set.links.insert("MarkdownLinkTok01", markdown);

    FakePublicLinks::Link zip;
    zip.metadata = base;
    zip.metadata.insert("name", "Dossier client.zip");
    zip.metadata.insert("mimeType", "application/zip");
    zip.metadata.insert("allowComment", false);
    zip.content = previewZip();
    zip.metadata.insert("sizeBytes", zip.content.size());
    set.links.insert("ArchiveLinkToken1", zip);

    FakePublicLinks::Link bomb;
    bomb.metadata = base;
    bomb.metadata.insert("name", "Sauvegarde.tar.gz");
    bomb.metadata.insert("mimeType", "application/gzip");
    bomb.metadata.insert("allowComment", false);
    bomb.content = previewArchiveBomb();
    bomb.metadata.insert("sizeBytes", bomb.content.size());
    set.links.insert("ArchiveBombToken1", bomb);

    // This link and the next do not start from `base`: they carry a name and a state other than
    // "ready", with no size, sharer or content.
    FakePublicLinks::Link denied;
    denied.metadata = QJsonObject { { "name", "prive.txt" }, { "state", "access_denied" } };
    set.links.insert("DeniedLinkToken01", denied);
    FakePublicLinks::Link otp;
    otp.metadata = QJsonObject { { "name", "code.txt" }, { "state", "otp_required" } };
    set.links.insert("OtpLinkToken00001", otp);

    FakePublicLinks::Link big;
    big.metadata = base;
    big.metadata.insert("name", "Film de présentation.mp4");
    big.metadata.insert("mimeType", "video/mp4");
    // Later than the fixed clock set in main(), which stands in March 2025, whereas the expiry of
    // the link after this one is already past.
    big.metadata.insert("expiresAt", "2031-03-01T18:30:00Z");
    big.content = QByteArray(6 * 1024 * 1024, 'v');
    big.metadata.insert("sizeBytes", big.content.size());
    set.links.insert("BigLinkToken00001", big);

    // No scene maps to this link; it is opened with `--token ClosedLinkToken01`.
    FakePublicLinks::Link closed;
    closed.metadata = base;
    closed.metadata.insert("name", "Rapport annuel.pdf");
    closed.metadata.insert("mimeType", "application/pdf");
    closed.metadata.insert("disableDownload", true);
    closed.metadata.insert("expiresAt", "2020-01-01T00:00:00Z");
    set.links.insert("ClosedLinkToken01", closed);

    // A shared folder a visitor may change: folders, pictures and documents of every kind.
    FakePublicLinks::Link& folder = set.links[FakePublicLinks::folderToken];
    // `folder` is a reference into the set, so these changes land there directly and no insert()
    // follows, unlike for the links above.
    folder.metadata.insert("name", "Projet Rivage 2025");
    folder.metadata.insert("sharedBy", "Jeanne Martin");
    folder.metadata.insert("sharedAt", "2024-08-01T09:00:00Z");
    // Makes a listing entry only. The size is whatever the caller announces; bytes exist just for
    // the paths also put into folder.files.
    const auto file = [](const char* name, qint64 size, const char* mime, const char* modified) {
        return QJsonObject { { "name", name }, { "type", "file" }, { "sizeBytes", size }, { "mimeType", mime },
            { "modifiedAt", modified } };
    };
    const auto dir = [](const char* name, const char* modified) {
        return QJsonObject { { "name", name }, { "type", "folder" }, { "modifiedAt", modified } };
    };
    // Listings are keyed by folder path: the default key holds the top level, and nested ones use
    // names such as "Docs/2024". The last entry has neither size, type nor date, which shows how a
    // row copes without them.
    folder.children.insert({}, QJsonArray { dir("Docs", "2024-07-30T08:00:00Z"), dir("Photos", "2024-08-02T16:20:00Z"),
        dir("Chantier", "2024-08-05T08:00:00Z"),
        dir("Plans d'architecte", "2024-06-11T10:00:00Z"), file("budget.csv", 40, "text/csv", "2024-08-03T10:00:00Z"),
        file("Compte rendu — réunion du 12 juillet.docx", 184320, "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "2024-07-12T17:45:00Z"),
        file("notes.md", 12, "text/markdown", "2024-08-03T10:00:00Z"),
        file("Présentation client.pdf", 3481600, "application/pdf", "2024-07-29T09:15:00Z"),
        file("Vue du port.png", previewPicture().size(), "image/png", "2024-08-01T18:02:00Z"),
        file("Maquette façade.jpg", 2202009, "image/jpeg", "2024-07-21T11:30:00Z"),
        QJsonObject { { "name", "brouillon sans date.txt" }, { "type", "file" } } });
    folder.files.insert("Vue du port.png", previewPicture());
    // The index doubles as the `hour` of the picture, so the three differ visibly when the gallery
    // moves from one to the next. The gallery scenes enter this folder and open row 0.
    QJsonArray photos;
    const QStringList photoNames { "Port au matin.png", "Port à midi.png", "Port au soir.png" };
    for (int hour = 0; hour < photoNames.size(); ++hour) {
        const QByteArray bytes = previewPicture(hour);
        // The temporary from toUtf8() lives until the end of this statement, long enough for
        // file() to copy the name into its JSON object.
        photos.append(file(photoNames.at(hour).toUtf8().constData(), bytes.size(), "image/png", "2024-08-02T16:20:00Z"));
        folder.files.insert("Photos/" + photoNames.at(hour), bytes);
    }
    folder.children.insert("Photos", photos);
    // A folder of many pictures, more than one screen of them.
    QJsonArray site;
    for (int number = 1; number <= 60; ++number) {
        // Padded to two digits, "Chantier 01.png" to "Chantier 60.png", so that sorting by name
        // gives the order of the numbers.
        const QString name = QStringLiteral("Chantier %1.png").arg(number, 2, 10, QLatin1Char('0'));
        const QByteArray bytes = sitePicture(number);
        site.append(file(name.toUtf8().constData(), bytes.size(), "image/png", "2024-08-05T08:00:00Z"));
        folder.files.insert("Chantier/" + name, bytes);
    }
    folder.children.insert("Chantier", site);
    // Two levels deep, for the scene that enters "Docs" and then "2024".
    folder.children.insert("Docs", QJsonArray { dir("2024", "2024-08-01T08:00:00Z"), dir("Archives", "2023-12-20T08:00:00Z"),
        file("Contrat signé.pdf", 96000, "application/pdf", "2024-05-02T14:00:00Z") });
    folder.children.insert("Docs/2024", QJsonArray { file("Facture juillet.pdf", 52000, "application/pdf", "2024-07-31T12:00:00Z") });
    return set;
}

// Looks every 50 ms for a descendant of `root` with this object name and calls `then` once, when
// the widget is found, visible and enabled. The pages fill in as answers arrive from the service,
// so the scenes chain these calls instead of counting on fixed delays. There is no time limit: a
// widget that never gets ready leaves the scene at that step, and the timer ends with `root`.
void whenReady(QWidget* root, const QString& name, std::function<void(QWidget*)> then)
{
    auto* poll = new QTimer(root);
    // Captured by copy, since the lambda runs long after whenReady() has returned. With `root` as
    // context, the connection goes away when the page does.
    QObject::connect(poll, &QTimer::timeout, root, [root, name, poll, then] {
        QWidget* widget = root->findChild<QWidget*>(name);
        if (!widget || !widget->isVisible() || !widget->isEnabled())
            return;
        // The timer is still emitting the signal that runs this lambda, so it is deleted later,
        // from the event loop, and not on the spot.
        poll->deleteLater();
        then(widget);
    });
    poll->start(50);
}

// Replaces the whole text of the field's inner line edit. A widget of another type is left alone.
void typeInto(QWidget* field, const QString& text)
{
    if (auto* input = qobject_cast<korvane::AppTextField*>(field))
        input->lineEdit()->setText(text);
}

// A left drag across half the pager, as a visitor's mouse would make it.
void dragLeft(QWidget* pager)
{
    // The press is at the middle and five moves of a tenth of the width follow. At a width of 1000
    // the press is at x 499 and the moves go to 399, 299, 199, 99 and -1; the release repeats the
    // last point.
    const QPoint from = pager->rect().center();
    const auto send = [pager](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        // The receiver is looked up again for each event, as the child under the point can change
        // along the way. Where there is none, for instance just outside the left edge, the pager
        // itself gets the event. The position is given in the receiver's own coordinates.
        QWidget* target = pager->childAt(at) ? pager->childAt(at) : pager;
        QMouseEvent event(type, target->mapFrom(pager, QPointF(at)), pager->mapToGlobal(QPointF(at)), button, held,
            Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // The last argument is the set of buttons held after the event, as Qt defines it: the left one
    // for the press and the moves, none for the release. A move names no button of its own, since
    // it changes none.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 5; ++step)
        send(QEvent::MouseMove, from - QPoint(step * pager->width() / 10, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from - QPoint(pager->width() / 2, 0), Qt::LeftButton, Qt::NoButton);
}

// Keeps a snackbar up until it is closed, so the screenshot finds it whatever the wait.
class HeldToastTimers : public korvane::TimerSource {
public:
    // Dropping the callback is what holds the snackbar: the work meant for the timeout never runs.
    void singleShot(int, QObject*, std::function<void()>) override { }
};

// Takes a plain QWidget so that it can be passed to whenReady() as it is. click() does nothing on
// a disabled button, which is why the wait for an enabled one matters.
void pressButton(QWidget* button)
{
    if (auto* b = qobject_cast<QAbstractButton*>(button))
        b->click();
}

} // namespace

// Starts the fake service, points a real HTTP client at it, and gathers what the pages need in one
// context. It then builds a single page, the share page or the landing page, and sets up the waits
// that bring it to the requested scene. Those waits do their work from the event loop, after the
// window is shown.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The archive reader is not beside this program.
    korvane::setArchiveListingModulePath(QStringLiteral(KORVANE_ARCHIVE_LISTING_MODULE_PATH));
    // The list of scenes is only help text. A name that is not known opens the landing page with
    // no step taken, just as "landing" does.
    korvane::preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("skeleton, gate, gate-error, expired, invalid, denied, conditional, image, comments-flood, markdown, archive, "
                       "archive-bomb, image-refused, text, folder, folder-grid, folder-details, folder-inner, folder-picker, folder-uploading, folder-gallery, folder-gallery-download, folder-pictures, image-download, folder-download, landing, landing-metadata, landing-password, landing-progress, landing-done, "
                       "landing-error"),
        QStringLiteral("image"), 1280);
    const QCommandLineOption tokenOption(
        QStringLiteral("token"), QStringLiteral("open the share page of this token"), QStringLiteral("token"));
    commandLine.addOption(tokenOption);
    commandLine.process(app);
    korvane::PlainTextPolicy::install(app);
    const QString scene = commandLine.scene();

    // Started before the client is made, because the client's base address is asked of the
    // service.
    korvane::test::FakeService service;
    if (!service.start())
        qFatal("the loopback service could not start");
    FakePublicLinks links = previewLinks();
    links.serve(service);
    // The upload's answer trickles in, so the header shows the transfer under way.
    if (scene == QLatin1String("folder-uploading"))
        service.on("POST", "/api/v1/public/:token/upload",
            FakeResponse::raw(200, QByteArray(64 * 1024, ' '), "application/json").withChunks(1024, 1000));
    // 6 MiB in pieces of 64 KiB makes 96 chunks, so the progress stays on screen for a while. The
    // body is as long as the content of BigLinkToken00001, the link this scene downloads.
    if (scene == QLatin1String("landing-progress"))
        service.on("GET", "/api/v1/public/:token/content",
            FakeResponse::raw(200, QByteArray(6 * 1024 * 1024, 'v'), "video/mp4").withChunks(64 * 1024, 80));
    korvane::HttpClientOptions options;
    options.baseUrl = service.baseUrl();
    korvane::HttpClient client(options);
    korvane::PublicConsumerRemoteDatasource datasource(client);
    // A fixed time makes expiry dates look the same on every run: the link of 2031 is still open
    // and that of 2020 is over.
    korvane::ManualClock clock(QDateTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC));
    // Downloads stay in a folder of the preview's own, never in the user's documents.
    const QString folder = QDir::temp().filePath(QStringLiteral("korvane-preview/public"));
    korvane::PublicThumbnailCache thumbnails(datasource);
    // The pointers refer to locals of main(), which therefore have to outlive the page. Navigation
    // is only logged, since this program has no other page to go to.
    const korvane::PublicPagesContext context { .datasource = &datasource,
        .clock = &clock,
        .thumbnails = &thumbnails,
        .save = [folder](QString name, korvane::PublicDownloadFill fill) {
            return korvane::savePublicDownloadIn(folder, std::move(name), std::move(fill));
        },
        .go = [](const QString& path) { qInfo("navigate to %s", qPrintable(path)); },
        .productWebsite = QUrl(QStringLiteral("https://korvane.example/")) };

    // Declared after the datasource, the clock and the thumbnail cache, so it and its page are
    // destroyed before the objects they point to.
    QWidget window;
    korvane::AppL10n::provide(&window, QStringLiteral("fr"));
    // Handed over by address, so it is declared here and not inside the `if` below; it has to last
    // through app.exec().
    HeldToastTimers heldToasts;
    // Matches image-download, folder-download and folder-gallery-download, the scenes that end
    // with a download's snackbar.
    if (scene.endsWith(QLatin1String("-download")))
        korvane::KorvaToast::of(&window)->setTimerSource(&heldToasts);
    window.setGeometry(0, 0, commandLine.width(), 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);

    // Maps each share scene to the link it opens. Many use the same folder and differ only in the
    // steps taken below, once the page is up.
    const QHash<QString, QString> shareScenes { { "skeleton", "" }, { "gate", FakePublicLinks::protectedToken },
        { "gate-error", FakePublicLinks::protectedToken }, { "expired", FakePublicLinks::expiredToken },
        { "invalid", FakePublicLinks::revokedToken }, { "denied", "DeniedLinkToken01" },
        { "conditional", "OtpLinkToken00001" }, { "image", "ImageLinkToken001" }, { "comments-flood", "FloodedLinkToken1" },
        { "image-refused", "RefusedImageTok01" }, { "markdown", "MarkdownLinkTok01" },
        { "archive", "ArchiveLinkToken1" }, { "archive-bomb", "ArchiveBombToken1" }, { "text", FakePublicLinks::fileToken },
        { "folder", FakePublicLinks::folderToken }, { "folder-grid", FakePublicLinks::folderToken },
        { "folder-details", FakePublicLinks::folderToken }, { "folder-inner", FakePublicLinks::folderToken },
        { "folder-picker", FakePublicLinks::folderToken }, { "folder-uploading", FakePublicLinks::folderToken },
        { "folder-gallery", FakePublicLinks::folderToken },
        { "folder-gallery-download", FakePublicLinks::folderToken }, { "image-download", "ImageLinkToken001" },
        { "folder-download", FakePublicLinks::folderToken }, { "folder-pictures", FakePublicLinks::folderToken } };
    const QString token = commandLine.value(tokenOption);
    // `--token` replaces the link only: the steps below still go by `--scene`, whose default,
    // "image", takes none. Without a token, it is enough that the scene is a key of the map.
    if (!token.isEmpty() || shareScenes.contains(scene)) {
        const QString shown = token.isEmpty() ? shareScenes.value(scene) : token;
        auto* page = new korvane::PublicShareConsumerPage(context, shown, &window);
        layout->addWidget(page);
        if (scene == QLatin1String("image-download"))
            whenReady(page, QStringLiteral("shared-file-download"), pressButton);
        if (scene == QLatin1String("folder-download"))
            whenReady(page, QStringLiteral("share-folder-zip"), pressButton);
        if (scene == QLatin1String("folder-grid"))
            whenReady(page, QStringLiteral("share-folder-view-mode"), pressButton);
        if (scene == QLatin1String("folder-details"))
            whenReady(page, QStringLiteral("share-folder-details"), pressButton);
        // The second step waits for a breadcrumb, which shows that "Docs" has been entered. "2024"
        // is given as a bare name, so asking for it from the top level would not reach
        // "Docs/2024".
        if (scene == QLatin1String("folder-inner")) {
            whenReady(page, QStringLiteral("share-folder-table"), [page](QWidget*) {
                korvane::fireAndForget(page->cubit().enterFolder(QStringLiteral("Docs")), QStringLiteral("aperçu"));
                whenReady(page, QStringLiteral("share-crumb-0"), [page](QWidget*) {
                    korvane::fireAndForget(page->cubit().enterFolder(QStringLiteral("2024")), QStringLiteral("aperçu"));
                });
            });
        }
        // The grid is switched on only after the folder has been entered, so that it is the sixty
        // pictures that show in it.
        if (scene == QLatin1String("folder-pictures")) {
            whenReady(page, QStringLiteral("share-folder-table"), [page](QWidget*) {
                korvane::fireAndForget(page->cubit().enterFolder(QStringLiteral("Chantier")), QStringLiteral("aperçu"));
                whenReady(page, QStringLiteral("share-crumb-0"), [page](QWidget*) {
                    if (auto* view = page->findChild<korvane::PublicFolderView*>())
                        view->setGridMode(true);
                });
            });
        }
        // Once a row's actions are there, calls the view's menu handler directly, so no popup has
        // to be opened and clicked.
        if (scene == QLatin1String("folder-picker")) {
            whenReady(page, QStringLiteral("share-entry-actions"), [page](QWidget*) {
                if (auto* view = page->findChild<korvane::PublicFolderView*>())
                    view->runMenuAction(4, QStringLiteral("Déplacer"));
            });
        }
        // Sends 4 KiB of filler. The slow answer registered for this scene above is what keeps the
        // upload pending.
        if (scene == QLatin1String("folder-uploading")) {
            whenReady(page, QStringLiteral("share-folder-upload"), [page](QWidget*) {
                korvane::fireAndForget(page->cubit().uploadToCurrentFolder(QByteArray(4096, 'u'),
                                           QStringLiteral("nouvelle photo.jpg")),
                    QStringLiteral("aperçu"));
            });
        }
        // The prefix covers both folder-gallery and folder-gallery-download; the flag tells them
        // apart at the last step.
        if (scene.startsWith(QLatin1String("folder-gallery"))) {
            // Into "Photos", the first picture, then a drag to the left onto the second.
            const bool download = scene == QLatin1String("folder-gallery-download");
            whenReady(page, QStringLiteral("share-folder-table"), [page, download](QWidget*) {
                korvane::fireAndForget(page->cubit().enterFolder(QStringLiteral("Photos")), QStringLiteral("aperçu"));
                whenReady(page, QStringLiteral("share-crumb-0"), [page, download](QWidget*) {
                    auto* view = page->findChild<korvane::PublicFolderView*>();
                    // Emits the table's own signal for the first cell, as a click on the first row
                    // would, without having to compute a position.
                    Q_EMIT view->table()->cellClicked(0, 0);
                    whenReady(page, QStringLiteral("image-viewer"), [page, download](QWidget*) {
                        if (auto* pager = page->findChild<korvane::GalleryPager*>())
                            dragLeft(pager);
                        // sendEvent() delivers at once, so the whole drag has been handled before
                        // the wait for the download button begins.
                        if (download)
                            whenReady(page, QStringLiteral("public-gallery-download"), pressButton);
                    });
                });
            });
        }
        // The submit button gets a wait of its own after the typing, so it is pressed only once it
        // is enabled.
        if (scene == QLatin1String("gate-error")) {
            whenReady(page, QStringLiteral("share-password"), [page](QWidget* field) {
                typeInto(field, QStringLiteral("mauvais"));
                whenReady(page, QStringLiteral("share-password-submit"), pressButton);
            });
        }
    } else {
        auto* page = new korvane::PublicLinkLandingPage(context, &window);
        layout->addWidget(page);
        // Fills in the link, presses the open button and then runs `then`, which may be empty for
        // scenes that stop there. It is called right after the press, not when the answer is in,
        // so a callback has to wait for its own widget.
        const auto openLink = [page](const QString& link, std::function<void(QWidget*)> then) {
            whenReady(page, QStringLiteral("landing-link"), [page, link, then](QWidget* field) {
                typeInto(field, link);
                whenReady(page, QStringLiteral("landing-open"), [then](QWidget* open) {
                    pressButton(open);
                    if (then)
                        then(open);
                });
            });
        };
        const QString protectedLink = "https://partage.exemple.fr/p/" + FakePublicLinks::protectedToken;
        // The scenes give the field different forms of link: an address with /share/, one with
        // /p/, a bare token, and for the error an address with neither.
        if (scene == QLatin1String("landing-metadata")) {
            openLink(QStringLiteral("https://partage.exemple.fr/share/BigLinkToken00001"), {});
        } else if (scene == QLatin1String("landing-password")) {
            openLink(protectedLink, [page](QWidget*) {
                whenReady(page, QStringLiteral("landing-password"), [page](QWidget* field) {
                    typeInto(field, QStringLiteral("mauvais"));
                    whenReady(page, QStringLiteral("landing-password-submit"), pressButton);
                });
            });
        } else if (scene == QLatin1String("landing-progress") || scene == QLatin1String("landing-done")) {
            // Both scenes take the same steps. What sets them apart is the content route, slowed
            // down above for landing-progress alone, while landing-done receives its file without
            // that delay.
            openLink(QStringLiteral("BigLinkToken00001"),
                [page](QWidget*) { whenReady(page, QStringLiteral("landing-download"), pressButton); });
        } else if (scene == QLatin1String("landing-error")) {
            openLink(QStringLiteral("https://partage.exemple.fr/docs/bonjour"), {});
        }
    }
    // No wait can succeed before this point: its timer needs the event loop, and a child widget
    // does not count as visible until its window is shown.
    window.show();
    return app.exec();
}
