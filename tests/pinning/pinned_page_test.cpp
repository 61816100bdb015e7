#include "data_engine/db_connection.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "features/pinning/presentation/local_copy_opener.h"
#include "features/pinning/presentation/pinned_list_row.h"
#include "features/pinning/presentation/pinned_page.h"
#include "pinning_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// The screen of pinned items, on the offscreen platform, over real pins.
class PinnedPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PinningFixture> f;
    std::unique_ptr<LocalCopyOpener> m_opener;
    QStringList m_launched;
    std::unique_ptr<QWidget> m_window;
    PinnedPage* m_page = nullptr;

    QList<PinnedListRow*> rows() const
    {
        QList<PinnedListRow*> visible;
        for (PinnedListRow* row : m_page->findChildren<PinnedListRow*>()) {
            if (row->isVisibleTo(m_page))
                visible << row;
        }
        return visible;
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (PinnedListRow* row : rows())
            names << row->item().displayName();
        return names;
    }
    QWidget* shown() const
    {
        auto* stack = m_page->findChild<QStackedLayout*>();
        return stack ? stack->currentWidget() : nullptr;
    }
    QStringList toasts() const
    {
        QStringList texts;
        for (ToastView* toast : KorvaToast::of(m_window.get())->active())
            texts << toast->spec().message;
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<PinningFixture>();
        QVERIFY(f->start());
        m_launched.clear();
        m_opener = std::make_unique<LocalCopyOpener>(*f->enqueuer, [this](const QString& path) {
            m_launched << path;
            return true;
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_page = new PinnedPage(*f->pinning, *m_opener, m_window.get());
        m_page->resize(900, 600);
        m_window->show();
    }
    void cleanup()
    {
        m_window.reset();
        m_opener.reset();
        f.reset();
    }

    void showsTheEmptyStateWithoutPins()
    {
        QCOMPARE(shown()->objectName(), QStringLiteral("pinnedLoading"));
        QVERIFY(waitUntil([&] { return shown()->objectName() == QStringLiteral("pinnedEmpty"); }));
        QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("pinnedTitle"))->text(), PinnedPage::kTitle);
        QStringList texts;
        for (QLabel* label : shown()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(PinnedPage::kEmptyTitle));
        QVERIFY(texts.contains(PinnedPage::kEmptyText));
    }

    // A database that cannot be read shows the error, not a spinner that never ends.
    void unreadablePinsShowTheError()
    {
        std::function<int(DbConnection&)> drop
            = [](DbConnection& db) { return db.execute(QStringLiteral("DROP TABLE pinned_items")); };
        runTask(f->database->run<int>(std::move(drop)));
        auto* page = new PinnedPage(*f->pinning, *m_opener, m_window.get());
        auto* stack = page->findChild<QStackedLayout*>();
        QVERIFY(waitUntil([&] { return stack->currentWidget()->objectName() == QStringLiteral("pinnedError"); }));
        QStringList texts;
        for (QLabel* label : stack->currentWidget()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(PinnedPage::kErrorTitle));
    }

    void listsPinsNewestFirstAndFollowsThem()
    {
        f->addTreeItem(QStringLiteral("dir"), QStringLiteral("root"), true, QStringLiteral("Projets"));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("dir"), true)));
        f->clock.advanceSecs(1);
        // Not in the cached tree: listed under its id.
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("orphan-id"), false)));
        QVERIFY(waitUntil([&] { return rowNames() == QStringList { "orphan-id", "Projets" }; }));
        QCOMPARE(shown()->objectName(), QStringLiteral("pinnedList"));

        f->clock.advanceSecs(1);
        f->addTreeItem(QStringLiteral("new"), QStringLiteral("root"), false, QStringLiteral("Devis.pdf"));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("new"), false, QStringLiteral("Devis.pdf"))));
        QVERIFY(waitUntil([&] { return rowNames() == QStringList { "Devis.pdf", "orphan-id", "Projets" }; }));
        runTask(f->manager->drain());
    }

    // Only the folder's pin goes; what was downloaded for it stays.
    void removeUnpinsAndSaysSo()
    {
        f->addTreeItem(QStringLiteral("dir"), QStringLiteral("root"), true, QStringLiteral("Projets"));
        f->addTreeItem(QStringLiteral("inside"), QStringLiteral("dir"), false);
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("dir"), true, QStringLiteral("Projets"))));
        runTask(f->manager->drain());
        QVERIFY(waitUntil([&] { return rows().size() == 1; }));

        auto* remove = rows().first()->findChild<QAbstractButton*>(QStringLiteral("removePinButton"));
        QTest::mouseClick(remove, Qt::LeftButton);

        QCOMPARE(toasts(), QStringList { "« Projets » disponible en ligne uniquement" });
        QVERIFY(waitUntil([&] { return shown()->objectName() == QStringLiteral("pinnedEmpty"); }));
        QVERIFY(runTask(f->manager->cachedPath(QStringLiteral("inside"))).has_value());
    }

    void openingAFileUsesItsLocalCopy()
    {
        f->addTreeItem(QStringLiteral("ready"), QStringLiteral("root"), false, QStringLiteral("Prêt.txt"));
        f->download(QStringLiteral("ready"), QStringLiteral("Prêt.txt"));
        // Pinned while its download is held by the service: no copy yet.
        f->service.on("GET", DownloadFixture::kContentRoute, FakeResponse::raw(200, "x", "text/plain").holdAfter(0));
        f->addTreeItem(QStringLiteral("pending"), QStringLiteral("root"), false, QStringLiteral("Lent.bin"));
        runTask(f->pinning->pin(PinningFixture::driveItem(QStringLiteral("ready"), false, QStringLiteral("Prêt.txt"))));
        runTask(
            f->pinning->pin(PinningFixture::driveItem(QStringLiteral("pending"), false, QStringLiteral("Lent.bin"))));
        QVERIFY(waitUntil([&] { return rows().size() == 2; }));

        for (PinnedListRow* row : rows())
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));

        QVERIFY(waitUntil([&] { return !m_launched.isEmpty() && !toasts().isEmpty(); }));
        QCOMPARE(m_launched, QStringList { f->cacheFolder() + QStringLiteral("/ready__Prêt.txt") });
        QCOMPARE(toasts(),
            QStringList {
                "\"Lent.bin\" n'est pas disponible localement — retournez sur le fichier pour le re-telecharger." });
    }
};

KORVANE_TEST(PinnedPageTest)

#include "pinned_page_test.moc"
