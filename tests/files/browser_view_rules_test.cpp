/*
 * Checks the rules behind the file browser's views: grid columns by width, the labels shown for a
 * MIME type, and the details panel's tab, closing and selection texts. The inputs are built in
 * memory by two helpers, without a database or service, and the tables place their rows on both
 * sides of a limit or condition. Expected labels are literal user texts, so a changed wording
 * means a changed table.
 */
#include "features/files/application/details_panel_rules.h"
#include "features/files/application/grid_columns.h"
#include "features/files/domain/human_mime_label.h"
#include "support/test_registry.h"

#include <QtTest/QTest>
#include <limits>

using namespace korvane;

namespace {

// The id serves as the name too, so a list of ids is enough to describe a folder's content.
DriveItem viewRulesItem(const QString& id, ItemKind kind = ItemKind::File, qint64 size = 0)
{
    DriveItem item;
    item.id = id;
    item.driveId = QStringLiteral("d1");
    item.name = id;
    item.kind = kind;
    item.size = size;
    return item;
}

// Builds a loaded state whose current folder has the given id, so that two such states can differ
// in the folder, in its items or in both.
FilesBrowserLoaded listing(const QString& folderId, const QStringList& ids)
{
    FilesBrowserLoaded state;
    state.driveId = QStringLiteral("d1");
    state.current = viewRulesItem(folderId, ItemKind::Folder);
    for (const QString& id : ids)
        state.items.append(viewRulesItem(id));
    return state;
}

} // namespace

// The grid's columns, the type labels and the details panel's rules.
class BrowserViewRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // Each limit appears with the width just below it: 599 gives 2 columns and 600 gives 3,
        // and so on at 1200, 1520 and 1840. The ends show that the count stays at 2 down to width
        // 0 and at 6 for 2500.
        for (const auto& [width, columns] :
            std::initializer_list<std::pair<double, int>> { { 0, 2 }, { 599, 2 }, { 600, 3 }, { 1199, 3 }, { 1200, 4 },
                { 1519, 4 }, { 1520, 5 }, { 1839, 5 }, { 1840, 6 }, { 2500, 6 } })
            QTest::addRow("%g", width) << width << columns;
    }
    void gridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(computeGridColumns(width), columns);
    }

    // The side panel knows fewer types than the details panel: beyond a missing type, images and
    // PDF it shows the MIME text itself, as the sheet, word, slides and text rows show.
    void mimeLabels_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("sidePanel");
        QTest::newRow("none") << QString() << "Fichier"
                              << "Fichier";
        QTest::newRow("image") << "image/png"
                               << "Image"
                               << "Image";
        QTest::newRow("pdf") << "application/pdf"
                             << "PDF"
                             << "PDF";
        // Matching respects case, so an unusual spelling falls through to the verbatim text.
        QTest::newRow("pdf, other case") << "application/PDF"
                                         << "application/PDF"
                                         << "application/PDF";
        QTest::newRow("sheet") << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                               << "Tableur"
                               << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        QTest::newRow("open document text verbatim") << "application/vnd.oasis.opendocument.text"
                                                     << "application/vnd.oasis.opendocument.text"
                                                     << "application/vnd.oasis.opendocument.text";
        QTest::newRow("word") << "application/msword"
                              << "Document Office"
                              << "application/msword";
        QTest::newRow("slides") << "application/vnd.ms-powerpoint"
                                << "Presentation"
                                << "application/vnd.ms-powerpoint";
        QTest::newRow("text") << "text/plain"
                              << "Texte"
                              << "text/plain";
    }
    void mimeLabels()
    {
        QFETCH(QString, mime);
        QFETCH(QString, details);
        QFETCH(QString, sidePanel);
        // A null QString in the table stands for an item without a type; isNull rather than
        // isEmpty keeps an empty text distinct from that.
        const std::optional<QString> type = mime.isNull() ? std::nullopt : std::optional(mime);
        QCOMPARE(humanMimeLabel(type), details);
        QCOMPARE(sidePanelTypeLabel(type), sidePanel);
    }

    // The valid tabs run from 0 to 6; -3 becomes 0 and 9 becomes 6.
    void tabIndexIsClamped_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("shown");
        QTest::newRow("-3") << -3 << 0;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("6") << 6 << 6;
        QTest::newRow("9") << 9 << 6;
    }
    void tabIndexIsClamped()
    {
        QFETCH(int, asked);
        QFETCH(int, shown);
        QCOMPARE(details_panel::clampTab(asked), shown);
    }

    // The panel shows item a of folder f. It closes only if the previous state was loaded, the
    // same folder is still open, a was listed before and is not listed now; the rows after the
    // first break these conditions in turn.
    void panelClosesWhenItsItemLeavesTheFolder_data()
    {
        QTest::addColumn<int>("previousKind");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("nextFolder");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("closes");
        QTest::newRow("deleted") << 0 << QStringList { "a", "b" } << "f" << QStringList { "b" } << true;
        QTest::newRow("still listed (renamed)")
            << 0 << QStringList { "a", "b" } << "f" << QStringList { "a", "b" } << false;
        QTest::newRow("another folder opened") << 0 << QStringList { "a" } << "g" << QStringList {} << false;
        QTest::newRow("was not listed") << 0 << QStringList { "b" } << "f" << QStringList {} << false;
        QTest::newRow("after loading") << 1 << QStringList {} << "f" << QStringList {} << false;
    }
    void panelClosesWhenItsItemLeavesTheFolder()
    {
        QFETCH(int, previousKind);
        QFETCH(QStringList, before);
        QFETCH(QString, nextFolder);
        QFETCH(QStringList, after);
        QFETCH(bool, closes);
        // Kind 0 is a loaded folder and anything else is loading, where the before list is
        // ignored.
        const FilesBrowserState previous = previousKind == 0 ? FilesBrowserState(listing(QStringLiteral("f"), before))
                                                             : FilesBrowserState(FilesBrowserLoading {});
        QCOMPARE(details_panel::shouldClose(previous, listing(nextFolder, after), QStringLiteral("a")), closes);
    }

    // Only files count, the total never wraps, and the folders left out are named.
    void selectionTotals()
    {
        // The files add up to 1000 + 24 + 0 = 1024; the folder's own 5000 bytes must not be added.
        const QList<DriveItem> mixed { viewRulesItem(QStringLiteral("a"), ItemKind::File, 1000),
            viewRulesItem(QStringLiteral("b"), ItemKind::File, 24),
            viewRulesItem(QStringLiteral("c"), ItemKind::File, 0),
            viewRulesItem(QStringLiteral("d"), ItemKind::Folder, 5000),
            viewRulesItem(QStringLiteral("e"), ItemKind::Folder) };
        const details_panel::SelectionTotals totals = details_panel::selectionTotals(mixed);
        QCOMPARE(totals.fileBytes, 1024);
        QCOMPARE(totals.folders, 2);
        // This text counts folders as well, hence 5 and not 3.
        QCOMPARE(details_panel::selectionCountText(mixed), QStringLiteral("5 elements selectionnes"));
        QCOMPARE(details_panel::foldersLeftOutText(2), QStringLiteral(" (hors 2 dossiers)"));
        QCOMPARE(details_panel::foldersLeftOutText(1), QStringLiteral(" (hors 1 dossier)"));
        QCOMPARE(details_panel::foldersLeftOutText(0), QString());
        // Two such sizes exceed the range of qint64, so the sum must stop at the maximum. The -5
        // that follows must not pull it back down, which the exact comparison shows.
        const qint64 huge = std::numeric_limits<qint64>::max() - 10;
        const QList<DriveItem> overflowing { viewRulesItem(QStringLiteral("x"), ItemKind::File, huge),
            viewRulesItem(QStringLiteral("y"), ItemKind::File, huge),
            viewRulesItem(QStringLiteral("z"), ItemKind::File, -5) };
        QCOMPARE(details_panel::selectionTotals(overflowing).fileBytes, std::numeric_limits<qint64>::max());
    }
};

KORVANE_TEST(BrowserViewRulesTest)

#include "browser_view_rules_test.moc"
