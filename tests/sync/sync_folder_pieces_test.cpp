/*
 * Qt Test cases for the parts of folder sync: name rules, conflict copy names, the mapping file,
 * durable state files, the choice of a drive's folder, path lookup, and the paths still to be
 * looked at after a pull. A slot ending in _data fills a table, and the slot of the same name then
 * runs once per row. Cases that touch the disk build their stores and services in a fresh
 * temporary folder, so they need no order among themselves. Profile paths, preferences and started
 * processes come from FolderPlatformFakes, which lets a case queue a process result and then read
 * back the calls made.
 */
#include "core/local_sync/mapping_file_reader.h"
#include "features/sync/application/unmapped_paths.h"
#include "features/sync/data/durable_store_file.h"
#include "features/sync/data/local_folder_service.h"
#include "features/sync/data/local_tree_listing.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/data/mirror_hold_store.h"
#include "features/sync/data/shell_share_resolver.h"
#include "features/sync/data/sync_folder_owners.h"
#include "features/sync/domain/conflict_copy_name.h"
#include "features/sync/domain/local_name_safety.h"
#include "features/sync/domain/path_item_map.h"
#include "platform_adapter/path_rules.h"
#include "services/explorer/linux_file_manager_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "sync/folder_platform_fakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>
#include <QRandomGenerator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace korvane;
using namespace korvane::test;

namespace {

// A failed open is silent and missing parent folders are not made, so callers create the folder
// first. The destructor closes the file on return, which puts the bytes in place before the next
// read.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A missing file and an empty one both give an empty array, so a caller that must tell them apart
// checks for existence as well.
QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Holds no fields and no init slot: whatever a case needs is local to it, and slots can be added
// or moved freely.
class SyncFolderPiecesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameSafety_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("illegal");
        // A device name is refused in any letter case and with an extension too: nul.txt and
        // Com3.log fail just as NUL does. The empty name gets a tag of its own because a blank row
        // tag could not be told apart in the results.
        for (const char* name : { "", ".", "..", "a:b", "end.", "end ", "NUL", "nul.txt", "LPT9.doc", "con.txt",
                 "Com3.log", "a/b", "a\\b", "tab\t", "q?", "x*", "<", "|", "\"" })
            QTest::newRow(name[0] ? name : "empty") << QString::fromUtf8(name) << true;
        // Near misses that must stay legal: a device name with more letters after it, port numbers
        // such as COM0 and COM10, and dots at the start or in the middle. A check by prefix alone
        // would wrongly refuse nullable and CONSOLE.
        for (const char* name : { "nullable", "COM10", "COM0", "LPT10", "CONSOLE", "a.b.c", ".hidden", "été.txt" })
            QTest::newRow(name) << QString::fromUtf8(name) << false;
    }
    void nameSafety()
    {
        QFETCH(QString, name);
        QFETCH(bool, illegal);
        QCOMPARE(LocalNameSafety::isIllegalName(name), illegal);
    }

    // An empty expected value stands for a refused hash. In the longest row the name has 250 + 4 =
    // 254 characters; the marker with its 12 digits takes 23, so the stem is cut to 228 and 228 +
    // 23 + 4 gives exactly 255.
    void conflictCopyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("expected");
        // Only the first 12 digits of the hash go into the name: 0123456789abcdef becomes
        // 0123456789ab.
        QTest::newRow("extension") << "Rapport.docx"
                                   << "0123456789abcdef"
                                   << "Rapport (conflit 0123456789ab).docx";
        // A hash under 12 digits is used whole. The marker goes before the last dot only, so
        // a.tar.gz keeps .gz as its extension and .tar stays in the stem.
        QTest::newRow("short hash") << "a.tar.gz"
                                    << "beef"
                                    << "a.tar (conflit beef).gz";
        // Without a dot the marker ends the name, and the hash keeps its letter case.
        QTest::newRow("no extension") << "Makefile"
                                      << "ABCDEF0123456789"
                                      << "Makefile (conflit ABCDEF012345)";
        // A dot in first place starts no extension; otherwise the stem would be empty and the
        // marker would come first.
        QTest::newRow("leading dot") << ".bashrc"
                                     << "00ff"
                                     << ".bashrc (conflit 00ff)";
        // The hash becomes part of a file name, so one holding separators is refused whole rather
        // than cleaned up.
        QTest::newRow("not hexadecimal") << "a.txt"
                                         << "../../etc/x"
                                         << "";
        // A copy of a name that fills a file name still fits one (255 bytes).
        QTest::newRow("longest name") << QString(250, QLatin1Char('a')) + ".txt"
                                      << "0123456789abcdef"
                                      << QString(228, QLatin1Char('a')) + " (conflit 0123456789ab).txt";
        QTest::newRow("empty hash") << "a.txt"
                                    << ""
                                    << "";
    }
    void conflictCopyName()
    {
        QFETCH(QString, name);
        QFETCH(QString, hash);
        QFETCH(QString, expected);
        // A refused name comes back as an empty optional, read here as an empty string to match
        // the rows that expect nothing.
        QCOMPARE(ConflictCopyName::forName(name, hash).value_or(QString()), expected);
        // Recognising a copy takes only the two names, not the hash, so it must also accept the
        // shortened stem of the longest row. In the refused rows the candidate is empty and must
        // not count as a copy.
        QCOMPARE(ConflictCopyName::isCopyOf(expected, name), !expected.isEmpty());
    }

    // Only the name forName gives for that very file is its copy.
    void notAConflictCopy_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("original");
        QTest::newRow("the file itself") << "a.txt"
                                         << "a.txt";
        QTest::newRow("copy of another file") << "b (conflit 0123456789ab).txt"
                                              << "a.txt";
        QTest::newRow("other extension") << "a (conflit 0123456789ab).md"
                                         << "a.txt";
        // The marker has the right length of 12, but x and y are not hexadecimal digits.
        QTest::newRow("not hexadecimal") << "a (conflit 0123456789xy).txt"
                                         << "a.txt";
        // Thirteen digits, one more than forName ever keeps, so no call of it could have given
        // this name.
        QTest::newRow("hash too long") << "a (conflit 0123456789abc).txt"
                                       << "a.txt";
    }
    void notAConflictCopy()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, original);
        QVERIFY(!ConflictCopyName::isCopyOf(candidate, original));
    }

    // Files of another drive, broken files and non-text values load as nothing (or
    // without those values); the file keeps the insertion order.
    void mappingStoreLoads()
    {
        QTemporaryDir dir;
        MappingStore store(dir.path(), QStringLiteral("d1"));
        // No file has been written yet: a missing file loads as an empty map, not as an error.
        QCOMPARE(store.load().size(), 0);
        // The number given for /s/a is dropped while its neighbours stay. Since /s/z comes before
        // /s/m in the text, a reader that sorted its paths would fail the comparison.
        writeText(store.filePath(), R"({"version":1,"driveId":"d1","mappings":{"/s/z":"1","/s/a":2,"/s/m":"3"}})");
        QCOMPARE(store.load().entries(),
            (QList<PathItemMap::Entry> {
                { QStringLiteral("/s/z"), QStringLiteral("1") }, { QStringLiteral("/s/m"), QStringLiteral("3") } }));
        // The driveId inside the file decides, not the file's name: this text sits in the file of
        // d1 but names d2, so none of its entries may be used.
        writeText(store.filePath(), R"({"version":1,"driveId":"d2","mappings":{"/s/z":"1"}})");
        QCOMPARE(store.load().size(), 0);
        // A member given twice is read as its last value.
        writeText(store.filePath(), R"({"driveId":"d1","mappings":{"/s/a":"1"},"mappings":{"/s/b":"2","/s/b":"3"}})");
        // Both repeats follow the rule: the second mappings object replaces the first, so /s/a is
        // gone, and within it the second /s/b wins.
        QCOMPARE(store.load().entries(), (QList<PathItemMap::Entry> { { QStringLiteral("/s/b"), QStringLiteral("3") } }));
        writeText(store.filePath(), R"({"driveId":"d1","mappings":[]})");
        QCOMPARE(store.load().size(), 0);
        writeText(store.filePath(), "{not json");
        QCOMPARE(store.load().size(), 0);

        // A drive id that would name a path elsewhere disables the store.
        MappingStore hostile(dir.path(), QStringLiteral("../../x"));
        PathItemMap entries;
        entries.set(QStringLiteral("/s/a"), QStringLiteral("1"));
        hostile.scheduleSave(entries);
        // flush writes at once whatever is scheduled, so a store that was merely waiting for its
        // timer would leave a file here.
        hostile.flush();
        // The one file listed is the one the steps above wrote for d1; the entries scheduled under
        // the refused id added nothing beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("sync_mappings_d1.json") });
    }

    // The mapping file read in one pass gives what the JSON library's ordered reading
    // gives: the same documents refused, the same paths and items in the same order, the
    // other members' values.
    void mappingFileReadAsTheJsonLibraryReadsIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        // A literal turned into a QByteArray ends at its first zero byte, so a row that needs a
        // raw zero byte must pass a length.
        const auto row = [](const char* name, const QByteArray& text) { QTest::newRow(name) << text; };
        row("in order", "{\"version\":1,\"driveId\":\"d1\",\"mappings\":{\"/s/z\":\"1\",\"/s/a\":\"2\",\"/s/m\":\"3\"}}");
        // A leading UTF-8 byte order mark and any JSON white space between tokens are accepted.
        row("spaces, a byte order mark", "\xEF\xBB\xBF \r\n{ \"mappings\" :\t{ \"/a\" : \"1\" } , \"driveId\":\"d\" }\n");
        row("escapes", "{\"mappings\":{\"/a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\":\"\\u00e9\\u20AC\",\"\\ud83d\\ude00\":\"x\"}}");
        row("raw UTF-8", "{\"mappings\":{\"/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\":\"\xE2\x82\xAC\"}}");
        row("values that are no text", "{\"mappings\":{\"/a\":1,\"/b\":null,\"/c\":{\"d\":[]},\"/e\":\"5\",\"/f\":[true,false]}}");
        // The device number is the largest unsigned 64-bit value, 2^64 - 1. The 30-digit integer
        // is past it and is read as floating point, and 1e-999 underflows to zero; neither makes
        // the document invalid.
        row("other members", "{\"syncFolder\":{\"device\":18446744073709551615,\"inode\":0},\"x\":[-0.5e10,1E+2,-0,"
                             "123456789012345678901234567890,1e-999,{\"y\":[[]]}],\"mappings\":{}}");
        row("mappings not an object", "{\"driveId\":\"d1\",\"mappings\":[]}");
        row("mappings given twice", "{\"mappings\":{\"/a\":\"1\"},\"mappings\":{\"/b\":\"2\"}}");
        // The last value counts even when it is no object, so the first mappings must not survive
        // and the result has none.
        row("mappings then something else", "{\"mappings\":{\"/a\":\"1\"},\"mappings\":\"no\"}");
        row("empty", "{}");
        row("not an object", "[\"mappings\"]");
        row("nothing", "");
        row("a byte order mark alone", "\xEF\xBB\xBF");
        row("trailing comma", "{\"mappings\":{\"/a\":\"1\",}}");
        row("trailing comma in a list", "{\"x\":[1,],\"mappings\":{}}");
        row("a comment", "{\"mappings\":{} /* c */}");
        row("single quotes", "{'mappings':{}}");
        row("raw line break in a text", "{\"mappings\":{\"/a\nb\":\"1\"}}");
        row("unknown escape", "{\"mappings\":{\"/\\x41\":\"1\"}}");
        // A surrogate escape is valid only as a high one directly followed by a low one. This row
        // and the next two break that in each way: high alone, low alone, and high followed by an
        // ordinary character.
        row("lone high surrogate", "{\"mappings\":{\"/\\ud800\":\"1\"}}");
        row("lone low surrogate", "{\"mappings\":{\"/\\udc00\":\"1\"}}");
        row("high surrogate and no low one", "{\"mappings\":{\"/\\ud800\\u0041\":\"1\"}}");
        row("short escape", "{\"mappings\":{\"/\\u00e\":\"1\"}}");
        // The bytes C0 80 would spell U+0000 in two bytes instead of one. UTF-8 allows only the
        // shortest form.
        row("overlong UTF-8", "{\"mappings\":{\"/\xC0\x80\":\"1\"}}");
        // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 may not carry.
        row("UTF-8 surrogate", "{\"mappings\":{\"/\xED\xA0\x80\":\"1\"}}");
        // F4 90 80 80 would decode to U+110000, one past the last code point U+10FFFF.
        row("UTF-8 past the last code point", "{\"mappings\":{\"/\xF4\x90\x80\x80\":\"1\"}}");
        // The first two of the three bytes of a euro sign; the closing quote arrives where the
        // third is due.
        row("cut UTF-8", "{\"mappings\":{\"/\xE2\x82\":\"1\"}}");
        row("stray continuation byte", "{\"mappings\":{\"/\x80\":\"1\"}}");
        row("leading zero", "{\"x\":01,\"mappings\":{}}");
        row("number without digits after the point", "{\"x\":1.,\"mappings\":{}}");
        row("number without integer part", "{\"x\":.5,\"mappings\":{}}");
        row("minus alone", "{\"x\":-,\"mappings\":{}}");
        row("exponent without digits", "{\"x\":1e,\"mappings\":{}}");
        // The grammar allows this number, but it overflows a double to infinity, and the library
        // refuses the whole document for it.
        row("number too large", "{\"x\":1e999,\"mappings\":{}}");
        // An integer too long for 64 bits is read as a double; with 400 digits it is past the
        // largest one, about 1.8e308, so it is refused like 1e999.
        row("integer too large", "{\"x\":-" + QByteArray(400, '9') + ",\"mappings\":{}}");
        // The opposite of the overflow rows: a value too small for a double becomes zero and the
        // document stays valid.
        row("tiny number", "{\"x\":0." + QByteArray(400, '0') + "1,\"mappings\":{}}");
        row("misspelt literal", "{\"x\":nul,\"mappings\":{}}");
        row("something after the object", "{\"mappings\":{}}x");
        row("two objects", "{}{}");
        row("no colon", "{\"mappings\" {}}");
        row("name without quotes", "{mappings:{}}");
        row("unclosed", "{\"mappings\":{\"/a\":\"1\"");
        row("unclosed text", "{\"mappings\":{\"/a\":\"1");
    }

    void mappingFileReadAsTheJsonLibraryReadsIt()
    {
        QFETCH(QByteArray, text);
        using Json = nlohmann::ordered_json;
        // With exceptions turned off, bad text gives a discarded value instead of a throw, so
        // valid and refused rows go through the same code.
        const Json expected = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        const std::optional<MappingFileText> read = readMappingFile(text);
        // A document whose top level is valid JSON but no object, such as a list, must be refused
        // as well, though the library parses it.
        QCOMPARE(read.has_value(), !expected.is_discarded() && expected.is_object());
        // For a refused text the expected value may be discarded, and there is nothing further to
        // compare.
        if (!read)
            return;
        const auto mappings = expected.find("mappings");
        QCOMPARE(read->mappings.has_value(), mappings != expected.end() && mappings->is_object());
        if (read->mappings) {
            // A list of pairs rather than a map, so that the comparison covers the order of the
            // paths as well as their items.
            std::vector<std::pair<QString, QString>> strings;
            for (const auto& [path, itemId] : mappings->items()) {
                // Entries whose value is no text are left out one by one; they do not make the
                // mappings fail. In the row with five paths only /e remains.
                if (itemId.is_string())
                    strings.emplace_back(QString::fromStdString(path), QString::fromStdString(itemId.get<std::string>()));
            }
            QCOMPARE(*read->mappings, strings);
        }
        QStringList names;
        for (const auto& [name, value] : expected.items()) {
            if (name == "mappings")
                continue;
            names.append(QString::fromStdString(name));
            const QByteArray member = read->members.value(QString::fromStdString(name));
            // The reader hands other members over as JSON text, so the text is parsed again and
            // compared by value; its spacing and the way its numbers are written do not matter.
            QVERIFY(Json::parse(member.constBegin(), member.constEnd()) == value);
        }
        QStringList readNames = read->members.keys();
        readNames.sort();
        names.sort();
        // Both lists are sorted, so the order of the other members is no rule. Since mappings was
        // skipped above, it must not turn up among the members either.
        QCOMPARE(readNames, names);
    }

    // Entries of any name written and read again come back whole and in order, in the
    // very bytes the JSON library writes for them.
    void mappingFileRoundTrip()
    {
        // A fixed seed gives the same 500 draws on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        // Chosen for the writer's hard cases: the quote and backslash, control characters, DEL,
        // and characters of two, three and four UTF-8 bytes.
        const QList<char32_t> letters { U'a', U'Z', U' ', U'\x22', U'\x5c', U'/', U'\n', U'\t', U'\x01', U'\x7f', U'\u00e9',
            U'\u20ac', U'\U0001F600', U'\uFFFD', U'.' };
        PathItemMap entries;
        nlohmann::ordered_json expected = nlohmann::ordered_json::object();
        for (int i = 0; i < 500; ++i) {
            QString path = QStringLiteral("/s/");
            // The upper bound is exclusive, so a path gets 1 to 11 letters. The draw happens once,
            // in the loop's initialiser.
            for (int j = random.bounded(1, 12); j > 0; --j) {
                const char32_t letter = letters[random.bounded(int(letters.size()))];
                // A character beyond the 16-bit range adds two QChar units, so the path can be
                // longer than the number of letters drawn.
                path += QString::fromUcs4(&letter, 1);
            }
            const QString itemId = QStringLiteral("item-%1").arg(random.bounded(100));
            entries.set(path, itemId);
        }
        // Built from the filled map instead of inside the loop above, so a path drawn twice counts
        // the way the map keeps it.
        for (const auto& [path, itemId] : entries.entries())
            expected[path.toStdString()] = itemId.toStdString();
        QTemporaryDir dir;
        MappingStore store(dir.path(), QStringLiteral("d1"));
        store.scheduleSave(entries);
        store.flush();
        const nlohmann::ordered_json document { { "version", 1 }, { "driveId", "d1" }, { "mappings", expected } };
        // dump without an indent writes no white space and leaves non-ASCII characters as raw
        // UTF-8; the store must match that byte for byte.
        QCOMPARE(readText(store.filePath()), QByteArray::fromStdString(document.dump()));
        QCOMPARE(store.load(), entries);
    }

    // Ten requests close together give one write of the last entries; after dispose
    // nothing is written.
    void mappingStoreDebouncesAndDisposes()
    {
        QTemporaryDir dir;
        // The 200 ms delay is long enough for the check right after the loop to run before the
        // write, and short enough to wait for.
        MappingStore store(dir.path(), QStringLiteral("d1"), std::chrono::milliseconds(200));
        PathItemMap entries;
        for (int i = 0; i < 10; ++i) {
            // Paths are added from /s/9 down to /s/0, so insertion order is the reverse of sorted
            // order.
            entries.set(QStringLiteral("/s/%1").arg(9 - i), QString::number(i));
            store.scheduleSave(entries);
        }
        // Ten requests have been made and none may have written yet; a write made directly by
        // scheduleSave would show here.
        QVERIFY(!QFile::exists(store.filePath()));
        QVERIFY(waitUntil([&] { return QFile::exists(store.filePath()); }));
        QCOMPARE(store.load(), entries);
        // The 40 bytes are the fixed start of the document, up to and including the opening brace
        // of mappings.
        QCOMPARE(readText(store.filePath()).left(40), QByteArray(R"({"version":1,"driveId":"d1","mappings":{)"));
        // The text goes to a neighbour with the .tmp suffix first, and the rename that puts it in
        // place leaves none behind.
        QVERIFY(!QFile::exists(store.filePath() + QStringLiteral(".tmp")));

        entries.set(QStringLiteral("/s/pending"), QStringLiteral("p"));
        store.scheduleSave(entries);
        // dispose does not drop the waiting save: it writes it before returning, which is why the
        // next line can load it without waiting.
        store.dispose();
        QCOMPARE(store.load(), entries);
        // An empty map, so a write after dispose would show as lost entries.
        PathItemMap later;
        store.scheduleSave(later);
        store.flush();
        QCOMPARE(store.load(), entries);
    }

    // Every state file of the mirror reaches the disk before it replaces the old one, and
    // the rename (or the removal) reaches it too: after a power cut the new file is there,
    // never the old one or none.
    void stateFilesAreReplacedDurably_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("removal");
        QTest::newRow("mappings") << "mappings" << false;
        QTest::newRow("holds") << "holds" << false;
        QTest::newRow("holds cleared") << "holds" << true;
        QTest::newRow("folder owners") << "owners" << false;
    }
    void stateFilesAreReplacedDurably()
    {
        QFETCH(QString, store);
        QFETCH(bool, removal);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).absoluteFilePath();
        QStringList steps;
        // The observer is static, shared by all stores, and is set before any store exists so that
        // no step is missed. Paths are made relative to the temporary folder, so the folder itself
        // reads as a single dot.
        DurableStoreFile::setStepObserver([&steps, &folder](DurableStoreFile::Step step, const QString& path) {
            // Indexed by the value of Step, so these names must stay in the order of the enum.
            static const char* const names[] = { "fileFlushed", "renamed", "removed", "folderFlushed" };
            steps.append(QString::fromLatin1(names[int(step)]) + QLatin1Char(' ') + QDir(folder).relativeFilePath(path));
        });
        // The observer refers to local variables, and a failed QVERIFY or QCOMPARE returns early.
        // The guard takes it off on every way out, and being declared after those variables it
        // runs before they go.
        const auto forget = qScopeGuard([] { DurableStoreFile::setStepObserver({}); });

        QString file;
        if (store == QLatin1String("mappings")) {
            MappingStore mappings(dir.path(), QStringLiteral("d1"));
            PathItemMap entries;
            entries.set(QStringLiteral("/s/a"), QStringLiteral("1"));
            mappings.scheduleSave(entries);
            mappings.flush();
            file = mappings.filePath();
            QCOMPARE(mappings.load(), entries);
        } else if (store == QLatin1String("holds")) {
            MirrorHoldStore holds(dir.path());
            const MirrorHoldStore::Record record { SyncFolderTrouble::missing, {} };
            QVERIFY(holds.save(QStringLiteral("d1"), record));
            QCOMPARE(holds.load(QStringLiteral("d1")), record);
            if (removal) {
                // The first save left steps of its own; clearing them leaves only those of the
                // removal to compare.
                steps.clear();
                // Saving a default record means there is no hold, and the store then deletes the
                // file instead of writing an empty one.
                QVERIFY(holds.save(QStringLiteral("d1"), {}));
                QCOMPARE(holds.load(QStringLiteral("d1")), MirrorHoldStore::Record {});
            }
            file = QDir(dir.path()).filePath(MirrorHoldStore::filePrefix + QStringLiteral("d1") + MirrorHoldStore::fileSuffix);
        } else {
            SyncFolderOwners owners(dir.path(), PathRules::native());
            const SyncFolderOwners::Owner owner { QStringLiteral("u1"), QStringLiteral("d1"), true };
            // The claimed folder need not exist: ownership is recorded in the owners file all the
            // same.
            QVERIFY(owners.claim(QStringLiteral("/nowhere/Korvane"), owner));
            QCOMPARE(owners.ownerOf(QStringLiteral("/nowhere/Korvane")), std::optional(owner));
            file = owners.filePath();
        }
        const QString name = QFileInfo(file).fileName();
        // A write flushes the .tmp file, renames it over the target and then flushes the folder.
        // Renaming before the flush could leave a name pointing at unwritten data after a power
        // cut, and without the last step the rename itself could be lost.
        const QStringList expected = removal
            ? QStringList { QStringLiteral("removed ") + name, QStringLiteral("folderFlushed .") }
            : QStringList { QStringLiteral("fileFlushed ") + name + QStringLiteral(".tmp"), QStringLiteral("renamed ") + name,
                  QStringLiteral("folderFlushed .") };
        // The whole list is compared, so an extra write, or a step taken while loading, fails the
        // case as surely as a wrong order.
        QCOMPARE(steps, expected);
        QCOMPARE(QFileInfo::exists(file), !removal);
        // Hidden files are listed too, so a temporary file whose name begins with a dot would not
        // be overlooked.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
    }

    // The file managers' place follows the folder in use, as the Explorer entries do: made
    // ready at sign-in, then moved with the active drive's folder.
    void fileManagersFollowTheFolderInUse()
    {
        QTemporaryDir dir;
        FolderPlatformFakes platform(dir.path());
        // Data and configuration folders lie inside the temporary folder, so the bookmarks of
        // whoever runs the tests are not touched.
        LinuxFileManagerService fileManagers(LinuxFileManagerService::Locations {
            .dataHome = dir.filePath(QStringLiteral("data")),
            .configHome = dir.filePath(QStringLiteral("config")),
            .programFolders = {},
        });
        LocalFolderService::Services services = platform.folderServices();
        // The service is given a plain pointer, so fileManagers is declared before folders and
        // outlives it.
        services.fileManagers = &fileManagers;
        LocalFolderService folders(services);
        const auto places = [&fileManagers] {
            QFile file(fileManagers.gtkBookmarksFile());
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        // A bookmark is an encoded URL, a space, then its label. The encoding matters for a name
        // like Korvane - Acme: its blanks become %20, where a raw blank would end the URL too
        // early.
        const auto placeOf = [](const QString& folder) {
            return QString::fromLatin1(QUrl::fromLocalFile(folder).toEncoded()) + QStringLiteral(" Korvane\n");
        };

        folders.setAccountKey(QStringLiteral("u1"));
        runTask(folders.ensureExists());
        QCOMPARE(places(), placeOf(folders.currentPath()));

        const QString organization = folders.takeFolderForDrive(QStringLiteral("d2"), QStringLiteral("Acme"), false);
        runTask(folders.ensureExists());
        // The whole bookmarks file is compared, so the place of the personal folder must be gone
        // and not merely joined by a second line.
        QCOMPARE(places(), placeOf(organization));
    }

    // One long run in which each step builds on the preferences and calls left by those before: no
    // account, default folder, chosen folder, opening, then clearing.
    void folderService()
    {
        QTemporaryDir dir;
        FolderPlatformFakes platform(dir.path());
        LocalFolderService folders(platform.folderServices());

        // Before an account key is set there is no folder: the path is empty, ensureExists starts
        // no process, and opening reports failure.
        QCOMPARE(folders.currentPath(), QString());
        runTask(folders.ensureExists());
        QVERIFY(platform.processes.calls().isEmpty());
        QVERIFY(!runTask(folders.openInExplorer()));

        folders.setAccountKey(QStringLiteral("u1"));
        const QString fallback = QDir(platform.paths.userProfileDir()).filePath(QStringLiteral("Korvane"));
        QCOMPARE(folders.currentPath(), fallback);
        // A stored but empty path counts as none, so the default below the user profile still
        // applies.
        platform.preferences.setString(QStringLiteral("korvane.local_sync_path.u1"), QString());
        QCOMPARE(folders.currentPath(), fallback);
        const QString chosen = QDir(dir.path()).filePath(QStringLiteral("Chosen"));
        platform.preferences.setString(QStringLiteral("korvane.local_sync_path.u1"), chosen);
        // This key and the next two set up the listing below: a blank path for another account, a
        // key without an account suffix holding the same folder again, and a setting that is no
        // path.
        platform.preferences.setString(QStringLiteral("korvane.local_sync_path.u2"), QStringLiteral("   "));
        platform.preferences.setString(QStringLiteral("korvane.local_sync_path"), chosen);
        platform.preferences.setString(QStringLiteral("korvane.theme.mode"), QStringLiteral("dark"));
        QCOMPARE(folders.currentPath(), chosen);
        // The same folder stored under two keys is listed once, and the blank value is left out.
        QCOMPARE(folders.allStoredSyncPaths(), QStringList { chosen });

        runTask(folders.ensureExists());
        QVERIFY(QDir(chosen).exists());
        QVERIFY(!platform.processes.calls().isEmpty());
        QCOMPARE(platform.processes.calls().first().program, QStringLiteral("reg.exe"));
        // The switch and the path form a single argument joined by a comma, not two.
        QCOMPARE(LocalFolderService::revealCommandFor(QStringLiteral("/x/a.txt")),
            (RevealCommand { QStringLiteral("explorer"), { QStringLiteral("/select,/x/a.txt") } }));
        QVERIFY(!runTask(folders.revealInExplorer(QString())));

        // With the navigation-pane entry registered (the registry answers yes), the
        // folder still opens by its path: no file manager here knows the class id. The
        // opener is waited for: one that finds no file manager for folders fails.
        platform.processes.clearCalls();
        QVERIFY(runTask(folders.openInExplorer()));
        QCOMPARE(platform.processes.callsOf(QStringLiteral("explorer.exe")),
            (QList<ProcessCall> { ProcessCall { QStringLiteral("explorer.exe"), { chosen }, false } }));
        // The opener starts but ends with exit code 2, so the call must report failure.
        platform.processes.enqueue(ProcessResult::exited(2));
        QVERIFY(!runTask(folders.openInExplorer()));

        // Removes the key of u1 alone; the other path keys are left for clearAllStoredPaths.
        runTask(folders.clearStoredPathForActiveAccount());
        QVERIFY(!platform.preferences.contains(QStringLiteral("korvane.local_sync_path.u1")));
        runTask(folders.clearAllStoredPaths());
        // The blank path of u2 and the key without a suffix go as well, while the unrelated theme
        // setting stays.
        QCOMPARE(platform.preferences.keys(), QStringList { QStringLiteral("korvane.theme.mode") });
    }

    // Showing a file in the file manager is done only when the opener says it handed
    // the file over, as opening the folder is: an opener that starts and then finds no
    // file manager (exit 2), or that never answers, is a failure the user hears of.
    void revealCountsOnlyWhatTheOpenerDid_data()
    {
        // The status travels as an int because a table column needs a type known to Qt's meta-type
        // system; it is cast back when the result is queued.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("shown");
        QTest::newRow("opener done") << int(ProcessResult::Status::Finished) << 0 << true;
        QTest::newRow("no file manager") << int(ProcessResult::Status::Finished) << 2 << false;
        QTest::newRow("opener missing") << int(ProcessResult::Status::FailedToStart) << -1 << false;
        // The exit code is 0 here and in the crash row on purpose: success needs both a finished
        // process and code 0, so a check of the code alone would fail these rows.
        QTest::newRow("opener hangs") << int(ProcessResult::Status::TimedOut) << 0 << false;
        QTest::newRow("opener crashed") << int(ProcessResult::Status::Crashed) << 0 << false;
    }

    void revealCountsOnlyWhatTheOpenerDid()
    {
        QFETCH(int, status);
        QFETCH(int, exitCode);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        FolderPlatformFakes platform(dir.path());
        LocalFolderService folders(platform.folderServices());
        folders.setAccountKey(QStringLiteral("u1"));
        const QString file = QDir(dir.path()).filePath(QStringLiteral("a.txt"));

        platform.processes.enqueue(ProcessResult { ProcessResult::Status(status), exitCode, {}, {} });
        QCOMPARE(runTask(folders.revealInExplorer(file)), shown);
        QCOMPARE(platform.processes.calls().last(),
            (ProcessCall { QStringLiteral("explorer"), { QStringLiteral("/select,") + file }, false }));
        // Opening the folder follows the very same rule.
        platform.processes.enqueue(ProcessResult { ProcessResult::Status(status), exitCode, {}, {} });
        QCOMPARE(runTask(folders.openInExplorer()), shown);
    }

    // Whatever the service calls a drive, its folder is one name beside the personal
    // folder: nothing climbs out, names no device, or ends in a dot or a blank.
    void driveFolderName_data()
    {
        QTest::addColumn<QString>("driveName");
        QTest::addColumn<QString>("driveId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Acme" << "d-1" << "Korvane - Acme";
        // Blanks at the ends go, a run of blanks inside becomes one, and a final dot is dropped.
        QTest::newRow("accents and blanks") << "  \u00c9quipe   Nord. " << "d-1" << "Korvane - \u00c9quipe Nord";
        QTest::newRow("slashes") << "R&D / Lab\\2" << "d-1" << "Korvane - R&D _ Lab_2";
        // The leading dots go and each slash becomes an underscore: ../../etc gives _.._etc. The
        // two dots left in the middle are harmless there, as they no longer stand alone between
        // separators.
        QTest::newRow("climbing") << "../../etc" << "d-1" << "Korvane - _.._etc";
        // Nothing is left of this name once its dots are gone, so the drive id takes its place.
        QTest::newRow("two dots") << ".." << "d-42" << "Korvane - d-42";
        // A reserved device name also gives way to the id, even though the full name would carry a
        // prefix.
        QTest::newRow("device name") << "CON" << "d-7" << "Korvane - d-7";
        // Each forbidden character becomes its own underscore: one for the colon, then four for
        // the star, question mark, tab and quote.
        QTest::newRow("forbidden characters") << "a:b*?\t\"" << "d-1" << "Korvane - a_b____";
        // The id goes through the same cleaning as the name: ../x loses its dots and its slash
        // becomes an underscore.
        QTest::newRow("unsafe id too") << "   " << "../x" << "Korvane - _x";
        QTest::newRow("nothing usable") << "" << "" << "Korvane - Organisation";
        // The drive's part is cut to 64 characters; the prefix is not counted in them.
        QTest::newRow("over-long") << QString(300, QLatin1Char('a')) << "d-1"
                                   << QStringLiteral("Korvane - ") + QString(64, QLatin1Char('a'));
    }
    void driveFolderName()
    {
        QFETCH(QString, driveName);
        QFETCH(QString, driveId);
        QFETCH(QString, expected);
        const QString name = LocalFolderService::driveFolderName(QStringLiteral("Korvane"), driveName, driveId);
        QCOMPARE(name, expected);
        QVERIFY(!LocalNameSafety::isIllegalName(name));
        const PathRules& rules = PathRules::native();
        const QString parent = QStringLiteral("/home/jeanne");
        // Joining and then taking the parent gives back the same folder only if the name is a
        // single path component.
        QCOMPARE(rules.parent(rules.join(parent, name)), parent);
    }

    // Which folder an account's drive takes, given the owners already recorded
    // ("folder|account|drive|personal") and the folders already holding files.
    void folderOwnership_data()
    {
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("driveId");
        QTest::addColumn<bool>("personal");
        QTest::addColumn<QString>("expected");
        // A personal drive adopts a folder that holds files when no owner is recorded for it. An
        // organization drive does not, as a later row shows.
        QTest::newRow("earlier version's folder adopted") << QStringList() << QStringList { "Korvane" } << "u2"
                                                          << "d-u2" << true << "Korvane";
        QTest::newRow("own folder") << QStringList { "Korvane|u1|d-u1|1" } << QStringList { "Korvane" } << "u1"
                                    << "d-u1" << true << "Korvane";
        // The folder is absent from the disk, yet the record of u1 is enough to push u2 to the
        // next number.
        QTest::newRow("another account's folder") << QStringList { "Korvane|u1|d-u1|1" } << QStringList() << "u2"
                                                  << "d-u2" << true << "Korvane (2)";
        // Korvane belongs to u1, and Korvane (2) has files but no owner. Adoption applies to the
        // first name only, so the search goes on to (3).
        QTest::newRow("free name skips a stranger's files")
            << QStringList { "Korvane|u1|d-u1|1" } << QStringList { "Korvane (2)" } << "u2" << "d-u2" << true
            << "Korvane (3)";
        // A folder already recorded for this account and drive is used again, although Korvane (2)
        // is free and (3) holds files.
        QTest::newRow("free name kept") << QStringList { "Korvane|u1|d-u1|1", "Korvane (3)|u2|d-u2|1" }
                                        << QStringList { "Korvane (3)" } << "u2" << "d-u2" << true << "Korvane (3)";
        QTest::newRow("organization beside") << QStringList() << QStringList { "Korvane" } << "u1" << "d-org"
                                             << false << "Korvane - Acme";
        // The organization's folder is named after the account's own personal folder, here Korvane
        // (2), and so does not meet the one u1 has for the same drive.
        QTest::newRow("organization folder of another account")
            << QStringList { "Korvane|u1|d-u1|1", "Korvane - Acme|u1|d-org|0", "Korvane (2)|u2|d-u2|1" }
            << QStringList() << "u2" << "d-org" << false << "Korvane (2) - Acme";
        // No personal folder is recorded for u2, so the name starts from plain Korvane. That gives
        // the folder of u1, and the number goes after the drive's name.
        QTest::newRow("organization folder taken by another account")
            << QStringList { "Korvane (2)|u1|d-u1|1", "Korvane - Acme|u1|d-org|0" } << QStringList() << "u2"
            << "d-org" << false << "Korvane - Acme (2)";
        QTest::newRow("organization never adopts a stranger's folder")
            << QStringList() << QStringList { "Korvane - Acme" } << "u1" << "d-org" << false << "Korvane - Acme (2)";
        // The recorded account and drive are looked up before any name is built, so a new drive
        // name does not start a second folder.
        QTest::newRow("organization renamed keeps its folder") << QStringList { "Korvane - Old|u1|d-org|0" }
                                                               << QStringList() << "u1" << "d-org" << false
                                                               << "Korvane - Old";
        // The stored folder of the account names its organization's folder: the personal
        // drive goes to its own, never into the folder another drive owns.
        QTest::newRow("stored folder is an organization's, personal drive recorded")
            << QStringList { "Korvane|u1|d-u1|1", "Korvane - Acme|u1|d-org|0" } << QStringList { "Korvane - Acme" }
            << "u1" << "d-u1" << true << "Korvane";
        // With no personal folder recorded, the name is numbered from the stored folder, which
        // gives Korvane - Acme (2) and not Korvane.
        QTest::newRow("stored folder is an organization's, nothing else recorded")
            << QStringList { "Korvane - Acme|u1|d-org|0" } << QStringList { "Korvane - Acme" } << "u1" << "d-u1"
            << true << "Korvane - Acme (2)";
    }
    void folderOwnership()
    {
        QFETCH(QStringList, owners);
        QFETCH(QStringList, filled);
        QFETCH(QString, account);
        QFETCH(QString, driveId);
        QFETCH(bool, personal);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        FolderPlatformFakes platform(dir.path());
        LocalFolderService folders(platform.folderServices());
        const QDir profile(platform.paths.userProfileDir());
        for (const QString& line : owners) {
            const QStringList parts = line.split(QLatin1Char('|'));
            folders.owners().claim(profile.filePath(parts[0]), { parts[1], parts[2], parts[3] == QLatin1String("1") });
        }
        for (const QString& name : filled) {
            QVERIFY(QDir().mkpath(profile.filePath(name)));
            // The file inside makes the folder non-empty, which is what separates a stranger's
            // folder from a free name.
            writeText(profile.filePath(name + QStringLiteral("/notes.txt")), "x");
        }

        // This setup hangs on the row's tag: a row renamed so that it no longer begins with these
        // words would run without its stored path.
        if (QString(QTest::currentDataTag()).startsWith(QLatin1String("stored folder")))
            platform.preferences.setString(LocalFolderService::preferenceKey + QStringLiteral(".") + account,
                profile.filePath(QStringLiteral("Korvane - Acme")));
        folders.setAccountKey(account);
        const QString taken = folders.takeFolderForDrive(driveId, QStringLiteral("Acme"), personal);
        const QString wanted = profile.filePath(expected);
        QCOMPARE(taken, wanted);
        QCOMPARE(folders.currentPath(), wanted);
        QVERIFY(QFileInfo(wanted).isDir());
        QCOMPARE(folders.owners().ownerOf(wanted), std::optional(SyncFolderOwners::Owner { account, driveId, personal }));
        // The next sign-in finds the same folder.
        LocalFolderService again(platform.folderServices());
        again.setAccountKey(account);
        // A second service on the same fakes must find the record left by the first. If it only
        // saw a folder that exists, it could move on to the next number.
        QCOMPARE(again.takeFolderForDrive(driveId, QStringLiteral("Acme"), personal), wanted);
        // Taking a folder must leave the records of other accounts as they were.
        for (const QString& line : owners) {
            const QStringList parts = line.split(QLatin1Char('|'));
            if (parts[1] != account)
                QCOMPARE(again.owners().ownerOf(profile.filePath(parts[0]))->accountId, parts[1]);
        }
    }

    // Two profiles (data folders) of one account on one home: a folder one of them gave
    // to the personal drive is never taken by the organization drive the other one
    // recorded there, nor the reverse; each goes to a folder of its own.
    void folderGivenToAnotherDriveElsewhereIsNotTaken_data()
    {
        QTest::addColumn<bool>("personalTookIt");
        QTest::newRow("personal drive took the organization's folder") << true;
        QTest::newRow("organization drive took the personal folder") << false;
    }
    void folderGivenToAnotherDriveElsewhereIsNotTaken()
    {
        QFETCH(bool, personalTookIt);
        QTemporaryDir dir;
        FolderPlatformFakes here(QDir(dir.path()).filePath(QStringLiteral("here")));
        FolderPlatformFakes there(QDir(dir.path()).filePath(QStringLiteral("there")));
        // Both services now share one home but keep separate data folders, so neither sees the
        // other's owner records; only what is marked on the folder itself can tell them apart.
        there.paths.setUserProfileDir(here.paths.userProfileDir());
        const QDir profile(here.paths.userProfileDir());
        const QString contested
            = profile.filePath(personalTookIt ? QStringLiteral("Korvane - Acme") : QStringLiteral("Korvane"));
        LocalFolderService mine(here.folderServices());
        mine.owners().claim(profile.filePath(QStringLiteral("Korvane")), { "u1", "d-u1", true });
        mine.owners().claim(profile.filePath(QStringLiteral("Korvane - Acme")), { "u1", "d-org", false });
        // The mark is an extended attribute of the folder, so the folder has to exist before the
        // other service claims it.
        QVERIFY(QDir().mkpath(contested));
        LocalFolderService other(there.folderServices());
        // Same account, other drive: the mark now contradicts the record that mine still holds for
        // this folder.
        other.owners().claim(contested, { "u1", personalTookIt ? "d-u1" : "d-org", personalTookIt });
        if (!SyncFolderOwners::markOf(contested))
            QSKIP("this file system keeps no extended attributes");

        mine.setAccountKey(QStringLiteral("u1"));
        const QString taken = personalTookIt
            ? mine.takeFolderForDrive(QStringLiteral("d-org"), QStringLiteral("Acme"), false)
            : mine.takeFolderForDrive(QStringLiteral("d-u1"), QString(), true);
        // The local record of mine still names the contested folder for the drive asked for, so
        // trusting it alone would return that folder.
        QVERIFY(taken != contested);
        // Turning away must also leave the mark alone; rewriting it would take the folder from the
        // drive using it.
        QCOMPARE(SyncFolderOwners::markOf(contested)->driveId,
            personalTookIt ? QStringLiteral("d-u1") : QStringLiteral("d-org"));
    }

    // The resolver compares paths as the platform's file system does: Unicode composition
    // never matters; letter case matters where two names differing by it are two files
    // (here), and not under the Windows rules. A path outside the sync folder, one in a
    // folder named like it but for case, and any path without an account resolve to nothing.
    void shareResolver_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("asked"); // below the folder holding the sync folder
        QTest::addColumn<QString>("itemId"); // empty: nothing
        QTest::newRow("the mapped path") << false << QStringLiteral("Korvane/Docs/\u00e9t\u00e9.txt") << "item-1";
        QTest::newRow("decomposed accents") << false << QStringLiteral("Korvane/Docs/e\u0301te\u0301.txt") << "item-1";
        QTest::newRow("a folder, with a trailing separator") << false << QStringLiteral("Korvane/Docs/") << "folder-1";
        QTest::newRow("the capitalised one of two names") << false << QStringLiteral("Korvane/Report.txt") << "upper";
        QTest::newRow("the lower-case one of two names") << false << QStringLiteral("Korvane/report.txt") << "lower";
        QTest::newRow("case differs from the mapped path")
            << false << QStringLiteral("Korvane/DOCS/\u00e9t\u00e9.txt") << QString();
        QTest::newRow("a folder named like the sync folder but for case")
            << false << QStringLiteral("KORVANE/Report.txt") << QString();
        QTest::newRow("climbing out") << false << QStringLiteral("Korvane/Docs/../../out.txt") << QString();
        QTest::newRow("outside, though mapped") << false << QStringLiteral("out.txt") << QString();
        QTest::newRow("not mapped") << false << QStringLiteral("Korvane/missing.txt") << QString();
        QTest::newRow("Windows: case and composition differ")
            << true << QStringLiteral("korvane/DOCS/E\u0301TE\u0301.TXT") << "item-1";
        QTest::newRow("Windows: the sync folder named in another case")
            << true << QStringLiteral("KORVANE/report.TXT") << "upper";
        QTest::newRow("Windows: climbing out") << true << QStringLiteral("Korvane/../out.txt") << QString();
    }
    void shareResolver()
    {
        QFETCH(bool, windows);
        QFETCH(QString, asked);
        QFETCH(QString, itemId);
        QTemporaryDir dir;
        // The Windows rules run on any system because the lookup works on path text: the sync
        // folder is never created here, only the folder with the mapping file.
        const PathRules& rules = windows ? PathRules::windows() : PathRules::native();
        const QString base = windows ? QStringLiteral("C:\\Users\\u") : dir.path();
        const QString root = rules.join(base, QStringLiteral("Korvane"));
        const QString support = QDir(dir.path()).filePath(QStringLiteral("support"));
        QDir().mkpath(support);
        QJsonObject mappings {
            { rules.join(rules.join(root, QStringLiteral("Docs")), QStringLiteral("\u00e9t\u00e9.txt")),
                QStringLiteral("item-1") },
            { rules.join(root, QStringLiteral("Docs")), QStringLiteral("folder-1") },
            { rules.join(root, QStringLiteral("Report.txt")), QStringLiteral("upper") },
            { rules.join(base, QStringLiteral("out.txt")), QStringLiteral("x") },
        };
        // Two files, and beside the sync folder another drive's folder named like it but for
        // case: here only, Windows holds one of each.
        if (!windows) {
            mappings.insert(rules.join(root, QStringLiteral("report.txt")), QStringLiteral("lower"));
            mappings.insert(rules.join(rules.join(base, QStringLiteral("KORVANE")), QStringLiteral("Report.txt")),
                QStringLiteral("elsewhere"));
        }
        const QJsonObject file { { QStringLiteral("version"), 1 }, { QStringLiteral("driveId"), QStringLiteral("d7") },
            { QStringLiteral("mappings"), mappings } };
        writeText(QDir(support).filePath(QStringLiteral("sync_mappings_d7.json")), QJsonDocument(file).toJson());
        // A JSON file that is no mapping file lies beside the real one, and the resolver must
        // still find its answer.
        writeText(QDir(support).filePath(QStringLiteral("other.json")), "{}");
        // Read through a callback by reference, so that clearing it below reaches the resolver
        // already built.
        QString syncRoot = root;
        ShellShareResolver resolver(
            rules, [&syncRoot] { return syncRoot; }, support);

        // The asked path is joined with a forward slash under the Windows rules too, so those rows
        // mix both separators and must still match keys written with backslashes.
        const QString path = base + QLatin1Char('/') + asked;
        const std::optional<ShellShareTarget> found = resolver.resolve(path);
        QCOMPARE(found.value_or(ShellShareTarget {}).itemId, itemId);
        if (found) {
            QCOMPARE(found->driveId, QStringLiteral("d7"));
            // The name comes from the path asked for, not from the mapped key, which may differ in
            // case or composition.
            QCOMPARE(found->name, rules.fileName(path));
        }
        syncRoot.clear();
        // With an empty sync folder even a path that resolved a moment ago gives nothing, so the
        // folder must be read again on each call.
        QVERIFY(!resolver.resolve(path));
    }
};

// The paths a look after a pull goes over, on a real folder: a set that covers the folder
// judges only its own paths (a folder with all it holds), follows folder moves and
// mapping removals, keeps what the judge leaves unsettled, and otherwise walks whole.
class UnmappedPathsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString at(const QString& relative) const { return m_dir->filePath(relative); }
    void make(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        writeText(at(relative), "x");
    }
    // What the look judged, relative and sorted; the judge keeps what is in keep.
    QStringList look(UnmappedPaths& paths, PathItemMap& mapping, const QSet<QString>& keep = {},
        QStringList* links = nullptr, bool* walked = nullptr) const
    {
        // The first callback is the judge: returning true keeps a path in the set for the next
        // look, false settles it. Links go to the second callback and are never judged. The result
        // of look tells whether the whole folder was walked.
        QStringList judged;
        const bool whole = paths.look(
            m_dir->path(), mapping,
            [&](const QString& path, bool) {
                const QString relative = QDir(m_dir->path()).relativeFilePath(path);
                judged.append(relative);
                return keep.contains(relative);
            },
            [&](const QString& path) {
                if (links)
                    links->append(QDir(m_dir->path()).relativeFilePath(path));
            });
        if (walked)
            *walked = whole;
        // The order of the visits is no rule, so the lists are compared sorted; capitals come
        // before small letters.
        judged.sort();
        return judged;
    }

private Q_SLOTS:
    // Runs before each case, so files and links made by one are never seen by the next.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }
    void looksOnlyWhereSomethingMayBeUnsent()
    {
        QVERIFY(m_dir->isValid());
        make(QStringLiteral("mapped/a.txt"));
        make(QStringLiteral("old.txt"));
        PathItemMap mapping;
        mapping.set(at(QStringLiteral("mapped")), QStringLiteral("f"));
        mapping.set(at(QStringLiteral("mapped/a.txt")), QStringLiteral("a"));
        UnmappedPaths paths;
        // Not covering yet: the whole folder is walked, the mapped entries passed over.
        bool walked = false;
        // The two mapped entries are passed over, leaving old.txt. The judge keeps it, which is
        // why it comes back in the next look without being reported.
        QCOMPARE(look(paths, mapping, { QStringLiteral("old.txt") }, nullptr, &walked), QStringList { "old.txt" });
        QVERIFY(walked);
        QVERIFY(paths.coversFolder());

        // Made since (and not reported): a covering set does not walk to find it.
        make(QStringLiteral("unreported.txt"));
        // Reported: a file, a new folder with what it holds, a path gone since, a link.
        make(QStringLiteral("new.txt"));
        make(QStringLiteral("New/deep/b.txt"));
        QVERIFY(QFile::link(at(QStringLiteral("new.txt")), at(QStringLiteral("link.txt"))));
        for (const char* reported : { "new.txt", "New", "gone.txt", "link.txt" })
            paths.add(at(QString::fromLatin1(reported)));
        // Unmapped meanwhile: looked at though nothing reported it.
        mapping.remove(at(QStringLiteral("mapped/a.txt")));
        QStringList links;
        // Reporting New brings in the folder and all below it, and old.txt returns because it was
        // kept. The missing gone.txt is dropped without being judged, link.txt goes to the link
        // callback, and unreported.txt stays unseen because nothing was walked.
        QCOMPARE(look(paths, mapping, { QStringLiteral("New/deep/b.txt") }, &links, &walked),
            (QStringList { "New", "New/deep", "New/deep/b.txt", "mapped/a.txt", "new.txt", "old.txt" }));
        QVERIFY(!walked);
        QCOMPARE(links, QStringList { "link.txt" });
        // Settled paths leave the set; what the judge kept is looked at again.
        QCOMPARE(look(paths, mapping), QStringList { "New/deep/b.txt" });
        // The last judge kept nothing, so the set is empty, yet it still covers the folder: the
        // next look judges nothing instead of walking.
        QCOMPARE(paths.size(), 0);
        QCOMPARE(look(paths, mapping), QStringList {});

        // A folder moved: what waited below it is looked for below its new path, and the
        // folder is looked at whole (what it holds went with it unseen).
        paths.add(at(QStringLiteral("New/deep/b.txt")));
        QVERIFY(QDir().rename(at(QStringLiteral("New")), at(QStringLiteral("Moved"))));
        make(QStringLiteral("Moved/unseen.txt"));
        // Called after the rename on disk, with the old path first. The waiting b.txt is then
        // judged once, below Moved, although it also lies inside a folder looked at whole.
        paths.followFolderMove(at(QStringLiteral("New")), at(QStringLiteral("Moved")), mapping);
        QCOMPARE(look(paths, mapping),
            (QStringList { "Moved", "Moved/deep", "Moved/deep/b.txt", "Moved/unseen.txt" }));

        // Forgotten (a new watch, a lost event): walked whole again.
        paths.forgetAll();
        // The walk also returns the other unmapped files, so only the one that a covering set had
        // missed is checked for.
        QVERIFY(look(paths, mapping, {}, nullptr, &walked).contains(QStringLiteral("unreported.txt")));
        QVERIFY(walked);
    }

    // The watcher's listing stands for the walk: its unmapped entries, no more.
    void takesTheWatchersListing()
    {
        QVERIFY(m_dir->isValid());
        make(QStringLiteral("mapped.txt"));
        make(QStringLiteral("Docs/unmapped.txt"));
        LocalTreeListing listing(m_dir->path());
        QVERIFY(LocalTreeScanner::listTree(m_dir->path(), listing));
        PathItemMap mapping;
        mapping.set(at(QStringLiteral("mapped.txt")), QStringLiteral("m"));
        mapping.set(at(QStringLiteral("Docs")), QStringLiteral("d"));
        UnmappedPaths paths;
        paths.takeListing(listing, mapping);
        QVERIFY(paths.coversFolder());
        // Docs and mapped.txt are both mapped, so the one entry left is the file inside Docs: a
        // mapped folder does not cover what it holds.
        QCOMPARE(paths.size(), 1);
        // Starts as true so that the check for false can pass only if look reported it.
        bool walked = true;
        QCOMPARE(look(paths, mapping, {}, nullptr, &walked), QStringList { "Docs/unmapped.txt" });
        QVERIFY(!walked);
    }
};

// Both classes use Q_OBJECT inside a source file, so the moc output is included at the end, once
// they are fully declared; without it their meta-object code would be missing at link time.
KORVANE_TEST(SyncFolderPiecesTest)
KORVANE_TEST(UnmappedPathsTest)
#include "sync_folder_pieces_test.moc"
