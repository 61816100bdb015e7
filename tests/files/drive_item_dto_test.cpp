#include "core/common/clock.h"
#include "core/common/json_reader.h"
#include "features/files/data/drive_item_dto.h"
#include "features/files/domain/file_name_validator.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QtTest/QTest>

using namespace korvane;

namespace {
// Malformed text does not fail here: fromJson yields a null document and object() an empty object.
// A typo in a row's JSON therefore acts like {}, which could let a wrongTypesFail row pass for
// lack of an id.
QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

class DriveItemDtoTest : public QObject {
    Q_OBJECT
    ManualClock m_clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };

private Q_SLOTS:
    void onlyId()
    {
        const DriveItem item = DriveItemDto::fromJson(parse(R"({"id":"x"})"), m_clock).toDomain(m_clock);
        QCOMPARE(item.id, QStringLiteral("x"));
        QCOMPARE(item.kind, ItemKind::File);
        QVERIFY(item.name.isEmpty() && item.driveId.isEmpty());
        QCOMPARE(item.size, 0);
        QCOMPARE(item.currentVersion, 1);
        QCOMPARE(item.shared, false);
        QVERIFY(!item.parentId);
        // createdAt is optional in the domain, yet a missing date is expected to become the
        // clock's time, not an empty optional.
        QCOMPARE(item.createdAt, std::optional<QDateTime>(m_clock.nowUtc()));
        QCOMPARE(item.updatedAt, m_clock.nowUtc());
        QCOMPARE(item.scanStatus, ScanStatus::Pending);
        QCOMPARE(item.dlpStatus, DlpStatus::Unknown);
        QCOMPARE(item.syncStatus, ItemSyncStatus::Unknown);
    }

    void fields_data()
    {
        // Column types must match exactly what the rows stream and what fields() compares, hence
        // the LL suffixes and the enums cast to int on both sides.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scan");
        QTest::addColumn<int>("dlp");
        const int file = int(ItemKind::File);
        const int pending = int(ScanStatus::Pending);
        const int unknown = int(DlpStatus::Unknown);
        QTest::newRow("size only") << QByteArray(R"({"id":"a","size":12})") << 12LL << 1LL << file << pending
                                   << unknown;
        QTest::newRow("sizeBytes wins") << QByteArray(R"({"id":"a","sizeBytes":5,"size":12})") << 5LL << 1LL << file
                                        << pending << unknown;
        // An explicit null counts as absent, so the size falls back to 12.
        QTest::newRow("null sizeBytes") << QByteArray(R"({"id":"a","sizeBytes":null,"size":12})") << 12LL << 1LL << file
                                        << pending << unknown;
        // Reals are cut, not rounded: 3.9 gives 3 for both the size and the version.
        QTest::newRow("truncated reals") << QByteArray(R"({"id":"a","sizeBytes":3.9,"currentVersion":3.9})") << 3LL
                                         << 3LL << file << pending << unknown;
        // Matching is case-sensitive, and an unrecognised type becomes File instead of raising an
        // error.
        QTest::newRow("lower-case folder")
            << QByteArray(R"({"id":"a","type":"folder"})") << 0LL << 1LL << file << pending << unknown;
        QTest::newRow("FOLDER") << QByteArray(R"({"id":"a","type":"FOLDER"})") << 0LL << 1LL << int(ItemKind::Folder)
                                << pending << unknown;
        QTest::newRow("lower-case clean scan")
            << QByteArray(R"({"id":"a","scanStatus":"clean"})") << 0LL << 1LL << file << pending << unknown;
        QTest::newRow("wire statuses") << QByteArray(R"({"id":"a","scanStatus":"SCAN_FAILED","dlpStatus":"BLOCKED"})")
                                       << 0LL << 1LL << file << int(ScanStatus::ScanFailed) << int(DlpStatus::Blocked);
    }

    void fields()
    {
        QFETCH(QByteArray, json);
        const DriveItem item = DriveItemDto::fromJson(parse(json.constData()), m_clock).toDomain(m_clock);
        QTEST(item.size, "size");
        QTEST(item.currentVersion, "version");
        QTEST(int(item.kind), "kind");
        QTEST(int(item.scanStatus), "scan");
        QTEST(int(item.dlpStatus), "dlp");
    }

    void dates()
    {
        const auto item = DriveItemDto::fromJson(
            parse(R"({"id":"a","createdAt":"not a date","updatedAt":"2024-05-06T07:08:09.123456Z"})"), m_clock)
                              .toDomain(m_clock);
        // An unreadable date is replaced by the clock's time; unlike a wrongly typed field, it
        // does not throw.
        QCOMPARE(item.createdAt, std::optional<QDateTime>(m_clock.nowUtc()));
        // QTime holds milliseconds, so .123456 is expected as 123.
        QCOMPARE(item.updatedAt, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC));
    }

    void wrongTypesFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("missing id") << QByteArray(R"({"name":"a"})");
        QTest::newRow("numeric id") << QByteArray(R"({"id":1})");
        QTest::newRow("numeric name") << QByteArray(R"({"id":"a","name":5})");
        QTest::newRow("text size") << QByteArray(R"({"id":"a","sizeBytes":"5"})");
        QTest::newRow("text shared") << QByteArray(R"({"id":"a","shared":"yes"})");
    }

    void wrongTypesFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, DriveItemDto::fromJson(parse(json.constData()), m_clock));
    }

    void names_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("message");
        const std::optional<QString> empty = QStringLiteral("Le nom ne peut pas etre vide.");
        const std::optional<QString> space
            = QStringLiteral("Le nom ne doit pas commencer ou se terminer par un espace.");
        const std::optional<QString> separator
            = QStringLiteral("Le nom ne doit pas contenir de separateur de chemin (/ ou \\\\).");
        const std::optional<QString> dots = QStringLiteral("Ce nom de fichier n'est pas autorise.");
        // An empty optional stands for an accepted name.
        const std::optional<QString> ok;
        QTest::newRow("none") << std::optional<QString>() << empty;
        QTest::newRow("empty") << std::optional<QString>(QString()) << empty;
        // Blank names must be recognised before the edge-space rule, which three spaces would also
        // match.
        QTest::newRow("three spaces") << std::optional<QString>(QStringLiteral("   ")) << empty;
        QTest::newRow("leading space") << std::optional<QString>(QStringLiteral(" a")) << space;
        QTest::newRow("trailing space") << std::optional<QString>(QStringLiteral("a ")) << space;
        QTest::newRow("slash") << std::optional<QString>(QStringLiteral("a/b")) << separator;
        QTest::newRow("backslash") << std::optional<QString>(QStringLiteral("a\\b")) << separator;
        QTest::newRow("dot") << std::optional<QString>(QStringLiteral(".")) << dots;
        QTest::newRow("two dots") << std::optional<QString>(QStringLiteral("..")) << dots;
        // Only the exact names "." and ".." are refused, not every run of dots.
        QTest::newRow("three dots") << std::optional<QString>(QStringLiteral("...")) << ok;
        QTest::newRow("inner dot") << std::optional<QString>(QStringLiteral("a.txt")) << ok;
        // CON is reserved on Windows, but the expected rule accepts it.
        QTest::newRow("device name") << std::optional<QString>(QStringLiteral("CON")) << ok;
    }

    void names()
    {
        QFETCH(std::optional<QString>, name);
        QTEST(FileNameValidator::validate(name), "message");
    }
};

// The class uses Q_OBJECT inside a .cpp, so its generated .moc has to be included after the
// definition.
KORVANE_TEST(DriveItemDtoTest)
#include "drive_item_dto_test.moc"
