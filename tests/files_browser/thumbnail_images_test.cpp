#include "features/files/presentation/blank_document_placeholder.h"
#include "features/files/presentation/thumbnail_images.h"
#include "support/file_open_probe.h"
#include "support/fake_previews.h"
#include "support/test_registry.h"

#include "design_system/support/untrusted_images.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest/QTest>

#include <memory>
#include <vector>

using namespace korvane;
using namespace korvane::test;

namespace {

// A bitmap `side` pixels square, a bit a pixel, all white.
QByteArray bitmap(int side)
{
    return QByteArray("P4\n") + QByteArray::number(side) + ' ' + QByteArray::number(side) + '\n'
        + QByteArray(qsizetype(side + 7) / 8 * side, '\0');
}

} // namespace

// Decoding of thumbnails: at the size shown, never at full size, and SVG drawings only
// when they name nothing outside themselves.
class ThumbnailImagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesAtTheShownSize_data()
    {
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("cover crops to the box") << int(ThumbnailImages::Fit::Cover) << QSize(120, 120);
        QTest::newRow("contain keeps the ratio") << int(ThumbnailImages::Fit::Contain) << QSize(120, 60);
    }
    void decodesAtTheShownSize()
    {
        QFETCH(int, fit);
        QFETCH(QSize, expected);
        const QByteArray png = FakePreviews::png(QSize(2400, 1200), Qt::darkCyan);
        QCOMPARE(ThumbnailImages::decode(png, QSize(120, 120), ThumbnailImages::Fit(fit), false).size(), expected);
        QVERIFY(ThumbnailImages::decode(QByteArray("not a picture"), QSize(120, 120), ThumbnailImages::Fit(fit), false)
                    .isNull());
    }

    // Two pictures decode at once and some formats are read whole before being scaled:
    // a picture that would take more than the memory limit at full size, or that is too
    // thin to cover a box, is refused before anything is allocated, whichever the fit.
    void staysWithinTheMemoryLimit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("normal picture") << FakePreviews::png(QSize(1600, 900), Qt::darkCyan) << true;
        QTest::newRow("sixteen times taller than wide") << FakePreviews::png(QSize(16, 256), Qt::darkCyan) << true;
        QTest::newRow("twenty times taller than wide") << FakePreviews::png(QSize(20, 400), Qt::darkCyan) << false;
        QTest::newRow("twenty times wider than tall") << FakePreviews::png(QSize(400, 20), Qt::darkCyan) << false;
        QTest::newRow("announces 12000 x 12000") << QByteArray("P5\n12000 12000\n255\n") + QByteArray(64, 'x')
                                                 << false;
        // Whole bitmaps, a bit a pixel: small in the file, read whole before being scaled.
        // 5800 x 5800 x 4 bytes is just past 128 MiB, 5792 x 5792 x 4 just within.
        QTest::newRow("bitmap just past the limit") << bitmap(5800) << false;
        QTest::newRow("bitmap just within the limit") << bitmap(5792) << true;
    }
    void staysWithinTheMemoryLimit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decoded);
        for (const auto fit : { ThumbnailImages::Fit::Cover, ThumbnailImages::Fit::Contain })
            QCOMPARE(!ThumbnailImages::decode(bytes, QSize(120, 120), fit, false).isNull(), decoded);
    }

    void decodesOffTheUiThread()
    {
        ThumbnailImages images;
        QSignalSpy decoded(&images, &ThumbnailImages::decoded);
        const QByteArray png = FakePreviews::png(QSize(300, 200), Qt::red);
        QVERIFY(!images.image(QStringLiteral("k"), png, QSize(64, 64), ThumbnailImages::Fit::Cover, false));
        QVERIFY(decoded.wait(5000));
        const QImage* image = images.image(QStringLiteral("k"), png, QSize(64, 64), ThumbnailImages::Fit::Cover, false);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(64, 64));
        // A new size decodes anew; the picture already shown stands in meanwhile.
        const QImage* resized
            = images.image(QStringLiteral("k"), png, QSize(96, 96), ThumbnailImages::Fit::Cover, false);
        QVERIFY(resized);
        QCOMPARE(resized->size(), QSize(64, 64));
        QVERIFY(decoded.wait(5000));
        QCOMPARE(images.image(QStringLiteral("k"), png, QSize(96, 96), ThumbnailImages::Fit::Cover, false)->size(),
            QSize(96, 96));
    }

    // Every view's thumbnails share the application's two decoding threads: opening many
    // views adds none, and a view closed while its pictures wait or decode is not
    // reached by them.
    void viewsShareTheDecodingThreads()
    {
        const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).count(); };
        QThreadPool& pool = pictureDecodingPool();
        QSemaphore release;
        QSemaphore started;
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start([&] {
                started.release();
                release.acquire();
            });
        started.acquire(pool.maxThreadCount());
        const auto before = threads();
        const QByteArray png = FakePreviews::png(QSize(600, 400), Qt::red);
        int decodedAfterClose = 0;
        {
            std::vector<std::unique_ptr<ThumbnailImages>> views;
            for (int i = 0; i < 12; ++i) {
                views.push_back(std::make_unique<ThumbnailImages>());
                connect(views.back().get(), &ThumbnailImages::decoded, this, [&] { ++decodedAfterClose; });
                for (int k = 0; k < 3; ++k)
                    views.back()->image(QString::number(k), png, QSize(64, 64), ThumbnailImages::Fit::Cover, false);
            }
            QCOMPARE(threads(), before);
        }
        release.release(pool.maxThreadCount());
        pool.waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(decodedAfterClose, 0);

        ThumbnailImages images;
        QSignalSpy decoded(&images, &ThumbnailImages::decoded);
        images.image(QStringLiteral("k"), png, QSize(64, 64), ThumbnailImages::Fit::Cover, false);
        QVERIFY(decoded.wait(5000));
        QVERIFY(images.image(QStringLiteral("k"), png, QSize(64, 64), ThumbnailImages::Fit::Cover, false));
    }

    void svgWithOutsideResourcesIsNotDrawn_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<bool>("drawn");
        const QByteArray open = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 10 10\">";
        QTest::newRow("shapes") << open + "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>" << true;
        QTest::newRow("inner reference") << open
                + "<defs><rect id=\"r\" width=\"5\" height=\"5\"/></defs><use xlink:href=\"#r\"/></svg>"
                                         << true;
        QTest::newRow("embedded picture") << open + "<image href=\"data:image/png;base64,AAAA\"/></svg>" << true;
        QTest::newRow("local file") << open + "<image xlink:href=\"file:///etc/hostname\"/></svg>" << false;
        QTest::newRow("relative file") << open + "<image href=\"secret.png\"/></svg>" << false;
        QTest::newRow("web") << open + "<image href=\"https://example.org/p.png\"/></svg>" << false;
        QTest::newRow("css import") << open + "<style>@import url(https://example.org/s.css);</style></svg>" << false;
        QTest::newRow("entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>") + open
                + "<text>&e;</text></svg>"
            << false;
    }
    void svgWithOutsideResourcesIsNotDrawn()
    {
        QFETCH(QByteArray, svg);
        QFETCH(bool, drawn);
        QCOMPARE(!ThumbnailImages::decode(svg, QSize(40, 40), ThumbnailImages::Fit::Contain, true).isNull(), drawn);
    }

    // Bytes that decode as SVG reach nothing outside themselves, whether the item says
    // it is SVG or another picture: thumbnails and the blank-page test decode neither.
    void svgReachingOutsideOpensNothing()
    {
        FileOpenProbe probe;
        const QByteArray hostile = QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" "
            "height=\"8\"><image width=\"8\" height=\"8\" xlink:href=\"%1\"/></svg>")
                                       .arg(probe.path())
                                       .toUtf8();
        for (const bool svg : { true, false })
            QVERIFY(ThumbnailImages::decode(hostile, QSize(40, 40), ThumbnailImages::Fit::Cover, svg).isNull());
        QVERIFY(!BlankDocumentPlaceholder::isNearUniformImage(hostile));
        QVERIFY(!probe.opened());
    }
};

KORVANE_TEST(ThumbnailImagesTest)

#include "thumbnail_images_test.moc"
