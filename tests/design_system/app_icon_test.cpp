#include "design_system/support/app_icon.h"
#include "design_system/support/app_icon_outline.h"
#include "support/test_registry.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStringList>
#include <QTest>

using namespace korvane;

class AppIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first frame's glyphs are drawn from stored outlines: each must be its glyph's
    // rendering pixel for pixel (scripts/brand-pixels/make again when a glyph changes).
    void storedOutlinesAreTheRendering()
    {
        const QStringList files = QDir(QStringLiteral(":/assets/pixels/icons")).entryList(QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& file : files) {
            const QStringList name = QFileInfo(file).completeBaseName().split(QLatin1Char('-'));
            QCOMPARE(name.size(), 2);
            const auto glyph = static_cast<AppIconGlyph>(name.at(0).toInt());
            const int side = name.at(1).toInt();
            const QImage stored = app_icon_outline::stored(glyph, side);
            QVERIFY2(!stored.isNull(), qPrintable(file));
            QVERIFY2(stored == app_icon_outline::rendered(glyph, side), qPrintable(file));
        }
    }

    // Tinted, a stored outline gives the pixmap the rendering gives, and a side not stored
    // is rendered.
    void pixmapsTintTheOutline_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("stored") << 20;
        QTest::newRow("rendered") << 17;
    }
    void pixmapsTintTheOutline()
    {
        QFETCH(int, side);
        QPixmapCache::clear();
        QCOMPARE(app_icon_outline::stored(AppIconGlyph::Lock, side).isNull(), side != 20);
        const QColor colour(12, 96, 247, 200);
        QImage expected = app_icon_outline::rendered(AppIconGlyph::Lock, side);
        {
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(expected.rect(), colour);
        }
        QCOMPARE(AppIcon::pixmap(AppIconGlyph::Lock, side, colour).toImage(), expected);
    }
};

KORVANE_TEST(AppIconTest)

#include "app_icon_test.moc"
