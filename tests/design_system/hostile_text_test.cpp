/*
 * Feeds hostile names and pictures to Qt's text widgets and to the image checks, and verifies that
 * markup stays text and no outside file is opened. A probe file stands behind most of it: the
 * markup and the SVG point at its path, so any attempt to load them shows up in the probe. Two
 * tests first make the probe fire, since a probe that never fires would let every "not opened"
 * check pass. The last tests cover the decision made before decoding, first by what an SVG refers
 * to, then by the size and proportions a picture announces.
 */
#include "design_system/support/untrusted_images.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "support/fake_previews.h"
#include "support/file_open_probe.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <utility>

using namespace korvane;
using korvane::test::FileOpenProbe;

namespace {

// Markup that would read the probe if a tooltip took it as rich text: a picture by path,
// by entity-encoded path (no "/" written), by file URL, and a style sheet.
QStringList hostileMarkup(const FileOpenProbe& probe)
{
    return {
        QStringLiteral("<img src=\"%1\">").arg(probe.path()),
        QStringLiteral("<img src=\"%1\">Alice").arg(probe.entityPath()),
        QStringLiteral("<b>x</b><img src=\"file://%1\">").arg(probe.path()),
        QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">Bob").arg(probe.path()),
    };
}

// Finds the tip currently on screen, or null when there is none. QTipLabel is private to Qt and
// has no public header, so it is matched by class name and then used as the QLabel it derives
// from. Hidden ones are skipped because Qt may keep a tip label after use.
const QLabel* shownTooltip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return qobject_cast<QLabel*>(widget);
    }
    return nullptr;
}

// Sends the help event that hovering would produce, without waiting for the hover delay. The
// position is in the target's own coordinates, so for item views both the target and the point
// must belong to the viewport.
void askTooltip(QWidget* target, QPoint at)
{
    QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &help);
}

// Puts the reference into the picture's xlink:href as it is, without escaping, so it must not
// contain a double quote, "&" or "<".
QByteArray svgWithPicture(const QString& reference)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"10\" height=\"10\"><image x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
                          "xlink:href=\"%1\"/></svg>")
        .arg(reference)
        .toUtf8();
}

} // namespace

// Whatever a name from the service holds, Qt's widgets show it as typed and read no file.
class HostileTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ThemeApplier::apply(*qApp, AppTheme::light()); }

    // The control for the other tests: a plain open and nothing else must change the probe's
    // answer.
    void theProbeNoticesAnOpening()
    {
        FileOpenProbe probe;
        QVERIFY(probe.isWatching());
        QVERIFY(!probe.opened());
        QFile file(probe.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(probe.opened());
    }

    void labelsDefaultToPlainText()
    {
        QWidget window;
        // No format is set on this label. Left to itself QLabel guesses from the text and would
        // take this as rich text, so PlainText here shows that the application changed the
        // default.
        auto* left = new QLabel(QStringLiteral("<img src='https://tracker.invalid/x.png'>Alice"), &window);
        auto* chosen = new QLabel(&window);
        // A format chosen in code must survive, so that labels meant to be rich still work.
        chosen->setTextFormat(Qt::RichText);
        window.show();
        QCOMPARE(left->textFormat(), Qt::PlainText);
        QCOMPARE(chosen->textFormat(), Qt::RichText);
    }

    // Every kind of tooltip Qt shows by itself: a widget's own, an item of a model, a
    // header section, a tab, a menu entry, and one shown by an explicit call.
    void everyKindOfTooltipIsPlain_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : { "widget", "explicit call", "model item", "header", "tab", "menu entry" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Each row tries all four pieces of markup on one kind of tooltip. The tip has to exist, be in
    // plain format, hold the markup unchanged and leave the probe unopened; checking the file
    // alone would also pass when no tip appeared.
    void everyKindOfTooltipIsPlain()
    {
        QFETCH(QString, kind);
        FileOpenProbe probe;
        for (const QString& text : hostileMarkup(probe)) {
            // Rebuilt for each text, so that no widget keeps the tooltip of the previous round.
            QWidget window;
            window.resize(400, 300);
            QStandardItemModel model(1, 1);
            QMenu menu;
            if (kind == u"widget") {
                auto* target = new QLabel(QStringLiteral("x"), &window);
                target->resize(100, 40);
                target->setToolTip(text);
                window.show();
                askTooltip(target, QPoint(5, 5));
            } else if (kind == u"explicit call") {
                window.show();
                QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), text, &window);
            } else if (kind == u"model item") {
                auto* list = new QListView(&window);
                list->resize(300, 200);
                auto* item = new QStandardItem(QStringLiteral("fichier"));
                item->setToolTip(text);
                // The model takes ownership of the item, whereas the view does not own the model,
                // which is why the model lives on the stack.
                model.setItem(0, 0, item);
                list->setModel(&model);
                window.show();
                // Views answer tooltip requests on their viewport, and visualRect is given in
                // viewport coordinates, so the two fit together.
                askTooltip(list->viewport(), list->visualRect(model.index(0, 0)).center());
            } else if (kind == u"header") {
                auto* table = new QTableWidget(1, 1, &window);
                table->resize(300, 200);
                auto* header = new QTableWidgetItem(QStringLiteral("Nom"));
                header->setToolTip(text);
                table->setHorizontalHeaderItem(0, header);
                window.show();
                QHeaderView* top = table->horizontalHeader();
                // Five pixels into the first section, clear of its edge.
                askTooltip(top->viewport(), QPoint(top->sectionViewportPosition(0) + 5, 5));
            } else if (kind == u"tab") {
                auto* tabs = new QTabBar(&window);
                tabs->addTab(QStringLiteral("Onglet"));
                tabs->setTabToolTip(0, text);
                window.show();
                askTooltip(tabs, tabs->tabRect(0).center());
            } else {
                // A QMenu does not show the tooltips of its actions unless this is switched on.
                menu.setToolTipsVisible(true);
                QAction* action = menu.addAction(QStringLiteral("Ouvrir"));
                action->setToolTip(text);
                // popup() returns at once, where exec() would block the test. The wait after it
                // makes sure the menu is up before the entry's geometry is used.
                menu.popup(QPoint(50, 50));
                QVERIFY(QTest::qWaitForWindowExposed(&menu));
                askTooltip(&menu, menu.actionGeometry(action).center());
            }
            const QLabel* tip = shownTooltip();
            QVERIFY2(tip, qPrintable(text));
            QCOMPARE(tip->textFormat(), Qt::PlainText);
            // The text must come through untouched: escaping it would also avoid loading anything,
            // but would show the user "&lt;" in place of "<".
            QCOMPARE(tip->text(), text);
            QVERIFY2(!probe.opened(), qPrintable(text));
            // Asks Qt to take the tip down before the next round. A tip left over would fail the
            // text comparison, as the four texts differ.
            QToolTip::hideText();
        }
    }

    void selfContainedSvg_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<bool>("selfContained");
        const QByteArray dot = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                               "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>";
        QTest::newRow("shapes only") << dot << true;
        // References that begin with "#" stay inside the document, in an attribute, even after a
        // leading space, and in a style's url().
        QTest::newRow("inside reference")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                          "<defs><rect id=\"r\" width=\"2\" height=\"2\"/></defs><use xlink:href=\" #r\"/>"
                          "<rect style=\"fill:url(#g)\" width=\"1\" height=\"1\"/></svg>")
            << true;
        // Inline data needs no file, so a raster picture carried in the document is accepted.
        QTest::newRow("inline raster picture")
            << svgWithPicture(QStringLiteral("data:image/png;base64,iVBORw0KGgo=")) << true;
        QTest::newRow("path") << svgWithPicture(QStringLiteral("/etc/hostname")) << false;
        QTest::newRow("file url") << svgWithPicture(QStringLiteral("file:///etc/hostname")) << false;
        QTest::newRow("network path") << svgWithPicture(QStringLiteral("//serveur/partage/x.png")) << false;
        // Refused although schemes ignore case by standard: an accepted reference has to be
        // written exactly as expected, and anything else counts as outside.
        QTest::newRow("upper-case data") << svgWithPicture(QStringLiteral("DATA:image/png;base64,AA==")) << false;
        // A plain href without the xlink namespace must be looked at as well.
        QTest::newRow("svg 2 href")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"x.png\"/></svg>") << false;
        // The prefix is just a local alias: "l" is bound to the xlink namespace, so searching for
        // the text "xlink:href" would miss it. The "#a" does not help either, since a file name
        // comes before it.
        QTest::newRow("other prefix")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:l=\"http://www.w3.org/1999/xlink\">"
                          "<use l:href=\"autre.svg#a\"/></svg>")
            << false;
        // The outer reference is inline, yet the base64 holds a second SVG that names a path, so
        // inline SVG has to be decoded and checked in turn. The next row does the same with
        // harmless content and passes.
        QTest::newRow("inline svg reaching out")
            << svgWithPicture(QStringLiteral("data:image/svg+xml;base64,")
                   + QString::fromLatin1(svgWithPicture(QStringLiteral("/etc/hostname")).toBase64()))
            << false;
        QTest::newRow("inline svg self-contained")
            << svgWithPicture(QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(dot.toBase64()))
            << true;
        // This instruction stands before the root element and is no attribute of any element, so a
        // check of elements alone would overlook it.
        QTest::newRow("style sheet instruction")
            << QByteArray("<?xml-stylesheet type=\"text/css\" href=\"/dev/zero\"?>") + dot << false;
        QTest::newRow("import") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><style>@import "
                                              "url(x.css);</style></svg>")
                                << false;
        // The space and the quote after the parenthesis must not hide the file name.
        QTest::newRow("outside url in a style")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect style=\"fill:url( 'x.svg#g')\"/></svg>")
            << false;
        // The entity is not even used: declaring one is enough to be refused.
        QTest::newRow("entities")
            << QByteArray("<!DOCTYPE svg [<!ENTITY e \"x\">]><svg xmlns=\"http://www.w3.org/2000/svg\"/>") << false;
        // The first bytes of gzip data. The length is passed because the literal ends in a zero
        // byte, at which a plain C string would stop, leaving three bytes. Compressed content
        // cannot be examined as XML, so it is refused.
        QTest::newRow("compressed") << QByteArray("\x1f\x8b\x08\x00", 4) << false;
        // Markup that cannot be parsed counts as not self-contained.
        QTest::newRow("not xml") << QByteArray("<svg <<") << false;
    }

    void selfContainedSvg()
    {
        QFETCH(QByteArray, svg);
        QFETCH(bool, selfContained);
        QCOMPARE(isSelfContainedSvg(svg), selfContained);
    }

    // SVG is found by content: a file that claims to be a PNG is still checked, and one
    // that reaches outside is never decoded, while real pictures and clean SVG are.
    void decodersAreHandedNothingThatReachesOutside()
    {
        FileOpenProbe probe;
        const QByteArray hostile = svgWithPicture(probe.path());
        // What the check stands between: the renderer alone opens the file.
        QSvgRenderer unguarded(hostile);
        // The same probe must read unopened at the end of this test, so opened() has to answer for
        // the time since the previous call and not for the probe's whole life.
        QVERIFY(probe.opened());

        QVERIFY(!mayDecodeUntrustedImage(hostile));
        // A leading comment that mentions a PNG must not stop the data from being recognised as
        // SVG.
        QVERIFY(!mayDecodeUntrustedImage(QByteArray("<!-- photo.png -->") + hostile));
        QVERIFY(mayDecodeUntrustedImage(svgWithPicture(QStringLiteral("#self"))));
        QImage raster(3, 3, QImage::Format_RGB32);
        raster.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        raster.save(&buffer, "PNG");
        QVERIFY(mayDecodeUntrustedImage(png));
        // This check turns away just SVG that reaches outside. Bytes that are no picture pass it
        // and are left for the decoder to reject, unlike in boundedPictureSource below, which
        // refuses them.
        QVERIFY(mayDecodeUntrustedImage(QByteArray("pas une image")));
        QVERIFY(!probe.opened());
    }

    // The one check every decoding of a picture from outside passes, thumbnails and
    // viewers alike: a small file announcing a huge picture, or an endless strip within
    // the memory limit, is refused before the decoder allocates anything.
    void picturesAreBoundedBeforeDecoding_data()
    {
        using korvane::test::FakePreviews;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asThumbnail");
        QTest::addColumn<bool>("asWhole");
        QTest::newRow("photo") << FakePreviews::png(QSize(1600, 900), Qt::darkCyan) << true << true;
        // 16 to 1 is still accepted as a thumbnail and 20 to 1 in the next row is not, so the
        // limit for thumbnails lies between the two.
        QTest::newRow("sixteen times taller than wide") << FakePreviews::png(QSize(16, 256), Qt::darkCyan) << true << true;
        // A long capture of a page: no thumbnail covers a box with it, a viewer fits it.
        QTest::newRow("twenty times wider than tall") << FakePreviews::png(QSize(400, 20), Qt::darkCyan) << false << true;
        // At 4 bytes a pixel this would take 60000 * 60000 * 4 = 14.4 GB, far more than the few
        // bytes of the file suggest.
        QTest::newRow("PNG announcing 60000 x 60000")
            << FakePreviews::announcing("PNG", QSize(60000, 60000)) << false << false;
        QTest::newRow("JPEG announcing 65000 x 65000")
            << FakePreviews::announcing("JPEG", QSize(65000, 65000)) << false << false;
        // 120 MB at full size, within the memory limit: only its proportions refuse it.
        QTest::newRow("PNG announcing 1 x 30000000")
            << FakePreviews::announcing("PNG", QSize(1, 30000000)) << false << false;
        // Just 2.6 million pixels, about 10 MB, but 1625 times wider than tall: refused for its
        // proportions even in a viewer.
        QTest::newRow("JPEG announcing 65000 x 40") << FakePreviews::announcing("JPEG", QSize(65000, 40)) << false << false;
        QTest::newRow("not a picture") << QByteArray("pas une image") << false << false;
    }
    void picturesAreBoundedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asThumbnail);
        QFETCH(bool, asWhole);
        // The same bytes are judged once for each use, with a fresh buffer and reader, since a
        // reader that has decoded a picture has already consumed its data.
        for (const auto& [use, accepted] :
            { std::pair { PictureUse::Thumbnail, asThumbnail }, std::pair { PictureUse::Whole, asWhole } }) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // An invalid result means refusal, and the caller must then not read from the reader.
            QCOMPARE(boundedPictureSource(reader, use).isValid(), accepted);
            // The limit is set on the reader even when the picture is refused. QImageReader counts
            // it in megabytes, so 256 would mean 268435456 bytes; the cast to qint64 keeps the
            // product from overflowing an int.
            QCOMPARE(qint64(reader.allocationLimit()) * 1024 * 1024, kMaxDecodedImageBytes);
            // An accepted picture must really decode, which shows that the limits are not too
            // tight for it.
            if (accepted)
                QVERIFY(!reader.read().isNull());
        }
    }
};

KORVANE_TEST(HostileTextTest)

#include "hostile_text_test.moc"
