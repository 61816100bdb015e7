/*
 * Exercises the small shared helpers for state publishing, lifetime watches, run folding, shared
 * coroutines, dates, JSON and file names, as private slots that Qt Test calls one by one. A slot
 * whose name ends in _data fills a table, and the slot of the same name without that ending then
 * runs once per row, fetching its columns with QFETCH under the exact names and types they were
 * added with. Each slot builds its own objects, so no slot depends on another having run. The
 * coroutine tests start their tasks first and then drive them to the end with test::runTask().
 * Since the Q_OBJECT class is declared in a source file, its moc output is included after it.
 */
#include "core/common/file_name_bytes.h"
#include "core/common/iso_date.h"
#include "core/common/json_reader.h"
#include "core/common/lifetime_guard.h"
#include "core/common/rerun_latch.h"
#include "core/common/single_flight.h"
#include "core/common/state_holder.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <variant>

using namespace korvane;

namespace {

// Comparing two std::variant values needs == on each alternative, so even this empty state defines
// it; two Idle values are equal.
struct Idle {
    bool operator==(const Idle&) const = default;
};
// The step takes part in equality, so going from Busy{1} to Busy{2} is a change while Busy{1}
// twice is not.
struct Busy {
    int step = 0;
    bool operator==(const Busy&) const = default;
};
using CounterState = std::variant<Idle, Busy>;

// Brings publish() into the public section so that a test can call it directly and look at its
// result.
class CounterHolder : public StateHolder<CounterState> {
public:
    CounterHolder() : StateHolder(Idle{}) {}
    using StateHolder::publish;
};

// The counter goes up before the first suspension, so it counts runs begun, not runs finished.
// Both pointers are used from inside the coroutine, so what they point to must outlive it.
QCoro::Task<QString> slowValue(int* starts, test::Gate* gate)
{
    ++*starts;
    // Waits for the next emission of the signal; one emitted before this point would not wake the
    // coroutine.
    co_await qCoro(gate, &test::Gate::opened);
    co_return QStringLiteral("token");
}

QCoro::Task<int> failingValue()
{
    // Even a zero delay goes through the event loop, so the exception is thrown after a suspension
    // and not during the call that starts the task.
    const std::chrono::milliseconds noDelay(0);
    co_await QCoro::sleepFor(noDelay);
    throw std::runtime_error("boom");
}

} // namespace

class CommonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stateHolderPublishesOnlyChanges()
    {
        CounterHolder holder;
        QSignalSpy spy(&holder, &StateHolderBase::stateChanged);
        // The holder starts as Idle, so publishing Idle again is refused and emits nothing.
        QVERIFY(!holder.publish(Idle{}));
        QVERIFY(holder.publish(Busy{1}));
        QVERIFY(!holder.publish(Busy{1}));
        QVERIFY(holder.publish(Busy{2}));
        // Four calls to publish() but two signals, one for Busy{1} and one for Busy{2}.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(holder.as<Busy>()->step, 2);
        const LifetimeGuard::Watch beforeClose = holder.watch();
        QVERIFY(beforeClose);
        holder.close();
        // Idle differs from the current Busy{2}, so it is the close and not the comparison that
        // refuses it; the signal count stays at 2.
        QVERIFY(!holder.publish(Idle{}));
        QCOMPARE(spy.count(), 2);
        // A continuation that resumes after close() finds its watch dead.
        QVERIFY(!beforeClose);
    }

    // The guard's three endings: a newer run, a revoke, the owner's destruction.
    void lifetimeGuardEndsWatches()
    {
        // Held by pointer so that the guard can be destroyed in the middle of the test while its
        // watches live on.
        auto guard = std::make_unique<LifetimeGuard>();
        const LifetimeGuard::Watch first = guard->renew();
        // watch() joins the current run without ending it, which is why the watch from renew() is
        // still alive in the next check.
        const LifetimeGuard::Watch lifetime = guard->watch();
        QVERIFY(first && lifetime);
        // A new run ends every watch given out before it, whether it came from renew() or from
        // watch(); only the new one is alive.
        const LifetimeGuard::Watch second = guard->renew();
        QVERIFY(!first);
        QVERIFY(!lifetime);
        QVERIFY(second);
        const LifetimeGuard::Watch third = guard->watch();
        guard.reset();
        QVERIFY(!second && !third);
        // A watch that was never tied to a guard counts as dead.
        QVERIFY(!LifetimeGuard::Watch());
    }

    // Requests during a run fold into exactly one more run; stop() forgets them.
    void rerunLatchFoldsRequests()
    {
        RerunLatch latch;
        // A true result tells the caller to do the run itself. While a run is going, begin()
        // returns false and only leaves a request behind.
        QVERIFY(latch.begin());
        QVERIFY(!latch.begin());
        QVERIFY(!latch.begin());
        QVERIFY(latch.pending());
        // Called at the end of a run. The two refused requests give one true, which uses them up
        // and keeps the latch running; the next call finds nothing pending, returns false and ends
        // the run.
        QVERIFY(latch.again());
        QVERIFY(latch.running());
        QVERIFY(!latch.again());
        QVERIFY(!latch.running());
        QVERIFY(latch.begin());
        // Leaves a request pending, so that stop() has both a run and a request to clear.
        QVERIFY(!latch.begin());
        latch.stop();
        QVERIFY(!latch.running() && !latch.pending());
        QVERIFY(latch.begin());
    }

    void singleFlightSharesOneRun()
    {
        SingleFlight<QString> flight;
        int starts = 0;
        test::Gate gate;
        // Captures the counter and the gate by reference, which holds because every task is run to
        // its end before this slot returns.
        auto start = [&] { return slowValue(&starts, &gate); };
        auto a = flight.run(start);
        auto b = flight.run(start);
        auto c = flight.run(start);
        QVERIFY(flight.running());
        // Asked for only after all three callers have joined, so they share a run that is still
        // waiting.
        gate.openLater();
        QCOMPARE(test::runTask(std::move(a)), QStringLiteral("token"));
        QCOMPARE(test::runTask(std::move(b)), QStringLiteral("token"));
        QCOMPARE(test::runTask(std::move(c)), QStringLiteral("token")); // every waiter gets the value, none a moved-from one
        QCOMPARE(starts, 1);
        QVERIFY(!flight.running());
        // The first run is over and its value is not kept for later callers, so the next call
        // starts slowValue() again, which needs a new opening of the gate and brings the count to
        // 2.
        gate.openLater();
        QCOMPARE(test::runTask(flight.run(start)), QStringLiteral("token"));
        QCOMPARE(starts, 2);
    }

    // failingValue() suspends before it throws, so the first run is still in flight when the
    // second caller arrives; each waiter must get the exception.
    void singleFlightSharesErrors()
    {
        SingleFlight<int> flight;
        auto a = flight.run([] { return failingValue(); });
        auto b = flight.run([] { return failingValue(); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::runTask(std::move(a)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::runTask(std::move(b)));
    }

    void isoDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("msecs"); // -1: does not parse
        const qint64 base = 1704164645000; // 2024-01-02T03:04:05Z
        QTest::newRow("zulu") << "2024-01-02T03:04:05Z" << base;
        QTest::newRow("millis") << "2024-01-02T03:04:05.123Z" << base + 123;
        // Digits beyond the millisecond are cut off: .123456 gives 123 ms.
        QTest::newRow("micros") << "2024-01-02T03:04:05.123456Z" << base + 123;
        // A time without a zone is read as UTC, not as local time.
        QTest::newRow("space, no zone") << "2024-01-02 03:04:05" << base;
        QTest::newRow("offset") << "2024-01-02T05:04:05+02:00" << base;
        // 23:04:05 on the 1st, four hours behind UTC, is 03:04:05 on the 2nd.
        QTest::newRow("compact offset") << "2024-01-01T23:04:05-0400" << base;
        QTest::newRow("no seconds") << "2024-01-02T03:04Z" << base - 5000;
        // A bare date means midnight UTC, so the 3 h 4 min 5 s of the base, 11045 seconds, are
        // taken off.
        QTest::newRow("date only") << "2024-01-02" << base - (3 * 3600 + 4 * 60 + 5) * 1000;
        QTest::newRow("garbage") << "yesterday" << qint64(-1);
        QTest::newRow("bad month") << "2024-13-02T00:00:00Z" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void isoDates()
    {
        QFETCH(QString, text);
        QFETCH(qint64, msecs);
        const auto parsed = parseIsoDateTime(text);
        // The sign selects the branch, so a row cannot expect a date before 1970.
        if (msecs < 0) {
            QVERIFY(!parsed);
        } else {
            QVERIFY(parsed);
            QCOMPARE(parsed->toMSecsSinceEpoch(), msecs);
        }
    }

    void jsonReaders()
    {
        // The value of n is 2^53 + 1, which a double cannot hold exactly; a reader going through
        // double would return a neighbouring number.
        const QJsonObject o = QJsonDocument::fromJson(
            R"({"s":"x","n":9007199254740993,"f":1.5,"b":true,"z":null,"ns":"42","d":"2024-01-02T03:04:05Z"})")
                                  .object();
        QCOMPARE(json::optString(o, u"s"), std::optional<QString>(QStringLiteral("x")));
        QVERIFY(!json::optString(o, u"n"));
        QCOMPARE(json::optInt64(o, u"n"), std::optional<qint64>(9007199254740993LL));
        // A fraction is refused rather than rounded, and a number inside a string is taken only by
        // the lenient reader.
        QVERIFY(!json::optInt64(o, u"f"));
        QVERIFY(!json::optInt64(o, u"ns"));
        QCOMPARE(json::optInt64Lenient(o, u"ns"), std::optional<qint64>(42));
        QCOMPARE(json::boolean(o, u"b"), true);
        // A null value gives the fallback passed as the last argument.
        QCOMPARE(json::boolean(o, u"z", true), true);
        QVERIFY(json::optDate(o, u"d"));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, json::requireString(o, u"n"));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, json::requireInt64(o, u"missing"));
    }

    // An answer may come inside a "data" member or bare. A list may also sit one level deeper,
    // under "items" in the data object.
    void envelope()
    {
        auto doc = [](const char* text) { return QJsonDocument::fromJson(text); };
        QCOMPARE(json::unwrapDataObject(doc(R"({"data":{"a":1}})").object()).value(u"a").toInt(), 1);
        QCOMPARE(json::unwrapDataObject(doc(R"({"a":2})").object()).value(u"a").toInt(), 2);
        QCOMPARE(json::unwrapDataList(doc(R"({"data":[1,2,3]})").object()).size(), 3);
        QCOMPARE(json::unwrapDataList(doc(R"({"data":{"items":[1,2]}})").object()).size(), 2);
        QCOMPARE(json::unwrapDataList(doc(R"([1])").array()).size(), 1);
        // An answer of another shape is an error, never an empty result.
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, json::unwrapDataObject(doc(R"({"data":[1]})").object()));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, json::unwrapDataObject(QJsonValue()));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, json::unwrapDataList(doc(R"({"data":{"x":1}})").object()));
        QVERIFY_THROWS_EXCEPTION(json::JsonFormatError, json::unwrapDataList(QJsonValue()));
    }

    // A name as shown reads as the characters it holds, in their order, on one line.
    void displayNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Budget 2026 (v2).xlsx") << QStringLiteral("Budget 2026 (v2).xlsx");
        QTest::newRow("accents and CJK") << QStringLiteral("Été 報告.pdf") << QStringLiteral("Été 報告.pdf");
        QTest::newRow("right-to-left override") << QStringLiteral("photo\u202Egpj.exe") << QStringLiteral("photogpj.exe");
        QTest::newRow("embedding and pop") << QStringLiteral("a\u202Bb\u202Cc") << QStringLiteral("abc");
        QTest::newRow("isolates") << QStringLiteral("\u2067exe.\u2069txt.scr") << QStringLiteral("exe.txt.scr");
        QTest::newRow("marks of direction") << QStringLiteral("a\u200Fb\u200Ec\u061Cd") << QStringLiteral("abcd");
        QTest::newRow("zero-width and bom") << QStringLiteral("pay\u200Bpal\uFEFF\u2060\u00AD") << QStringLiteral("paypal");
        QTest::newRow("hangul filler") << QStringLiteral("a\u3164b") << QStringLiteral("ab");
        // Each break or tab becomes one blank and runs are not folded, so the two characters of
        // \r\n give two blanks.
        QTest::newRow("line breaks and tabs") << QStringLiteral("a\nb\r\nc\td\u2028e") << QStringLiteral("a b  c d e");
        // Controls that are not breaks leave a visible U+FFFD, whereas direction controls and
        // zero-width characters vanish.
        QTest::newRow("other controls") << QStringLiteral("a\u0007b\u009Bc\u007F") << QStringLiteral("a\uFFFDb\uFFFDc\uFFFD");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x") << QStringLiteral("\uFFFDx");
        // Joiners of emoji and of Persian stay, and so do pairs of surrogates.
        QTest::newRow("emoji sequence") << QStringLiteral("👩\u200D💻 .png") << QStringLiteral("👩\u200D💻 .png");
        QTest::newRow("persian joiner") << QStringLiteral("می\u200Cخواهم") << QStringLiteral("می\u200Cخواهم");
        QTest::newRow("marks kept") << QStringLiteral("e\u0301te\u0301") << QStringLiteral("e\u0301te\u0301");
        // At most three marks stay on one base character, so 20 accents become 3.
        QTest::newRow("marks stacked") << QStringLiteral("a") + QString(20, QChar(0x0301)) + QStringLiteral("b")
                                       << QStringLiteral("a\u0301\u0301\u0301b");
        // A mark with no letter before it, at the start or after a blank, gets a dotted circle to
        // sit on.
        QTest::newRow("marks alone") << QStringLiteral("\u0301\u0302") << QStringLiteral("\u25CC\u0301\u0302");
        QTest::newRow("mark after a blank") << QStringLiteral("a \u0301") << QStringLiteral("a \u25CC\u0301");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("\u2423\u2423\u2423");
        // Hidden characters go first and the rule for names made only of blanks sees what is left:
        // two blanks, so two visible signs.
        QTest::newRow("blanks and hidden") << QStringLiteral(" \u202E ") << QStringLiteral("\u2423\u2423");
        QTest::newRow("empty") << QString() << QString();
        // 1204 characters come down to 1000: 625 from the start, the ellipsis, and 374 from the
        // end, extension included.
        QTest::newRow("too long") << QString(1200, QLatin1Char('x')) + QStringLiteral(".pdf")
                                  << QString(625, QLatin1Char('x')) + QChar(0x2026) + QString(370, QLatin1Char('x'))
                + QStringLiteral(".pdf");
    }
    void displayNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(displayName(name), shown);
        // Shown once more, it stays as it is.
        QCOMPARE(displayName(shown), shown);
    }

    // Wrapped, a long name breaks only where a break was added, never inside a pair of
    // surrogates or before a mark, and reads as displayName() once those are taken out.
    void displayNamesWrap_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("one long word") << QString(130, QLatin1Char('a'));
        QTest::newRow("words") << QStringLiteral("un deux ") + QString(90, QLatin1Char('b')) + QStringLiteral(" trois");
        // Each emoji takes two UTF-16 units, so a cut at 45 would leave 15 units after the 30
        // letters and split the eighth pair.
        QTest::newRow("emoji") << QString(30, QLatin1Char('c')) + QStringLiteral("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
        // A cut at 40 units would fall between the first e and its accent.
        QTest::newRow("accents") << QString(39, QLatin1Char('d')) + QStringLiteral("e\u0301e\u0301e\u0301");
        QTest::newRow("override") << QStringLiteral("x\u202E") + QString(80, QLatin1Char('e'));
    }
    void displayNamesWrap()
    {
        QFETCH(QString, name);
        const QString wrapped = displayNameWrapping(name);
        // displayName() drops U+200B from the name itself, so each one found in the wrapped text
        // is an added break.
        QCOMPARE(QString(wrapped).remove(QChar(0x200B)), displayName(name));
        qsizetype run = 0;
        for (qsizetype i = 0; i < wrapped.size(); ++i) {
            const QChar c = wrapped.at(i);
            if (c == QChar(0x200B)) {
                // A break may be neither first nor last. The bounds are tested before the
                // neighbours are read, as at() needs a valid index.
                QVERIFY(i > 0 && !wrapped.at(i - 1).isHighSurrogate());
                QVERIFY(i + 1 < wrapped.size() && !wrapped.at(i + 1).isLowSurrogate()
                    && wrapped.at(i + 1).category() != QChar::Mark_NonSpacing);
                run = 0;
            } else {
                // Counts UTF-16 units since the last blank or break, so a surrogate pair counts as
                // two.
                run = c.isSpace() ? 0 : run + 1;
                QVERIFY2(run <= 45, qPrintable(wrapped));
            }
        }
    }

    // Quoted in a sentence, a long name keeps its start and its extension around "…".
    void quotedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("short") << QStringLiteral("photo\u202Egpj.exe") << QStringLiteral("photogpj.exe");
        QTest::newRow("80") << QString(76, QLatin1Char('a')) + QStringLiteral(".pdf")
                            << QString(76, QLatin1Char('a')) + QStringLiteral(".pdf");
        // 305 characters become 80: 50 from the start, the ellipsis, and 29 from the end.
        QTest::newRow("long") << QString(300, QLatin1Char('a')) + QStringLiteral("z.pdf")
                              << QString(50, QLatin1Char('a')) + QChar(0x2026) + QString(24, QLatin1Char('a'))
                + QStringLiteral("z.pdf");
        // The 50th unit is the first half of an emoji, so the start stops at 49 and the result has
        // 79 units.
        QTest::newRow("emoji at the cut") << QString(49, QLatin1Char('b')) + QStringLiteral("😀").repeated(20)
                + QString(60, QLatin1Char('c'))
                                          << QString(49, QLatin1Char('b')) + QChar(0x2026) + QString(29, QLatin1Char('c'));
    }
    void quotedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        // Added breaks are taken out first, so the rows list only the visible text.
        QCOMPARE(quotedName(name).remove(QChar(0x200B)), quoted);
    }

    // What a name written to disk drops: controls and the bidirectional controls that
    // would show another extension, and nothing a name may hold.
    void storedNamesDropControls_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<bool>("dropped");
        // The values sit on the edges of the ranges: 0x1F is dropped and 0x20 kept, 0x9F dropped
        // and 0xA0 kept.
        for (const uint u : { 0x00u, 0x0Au, 0x1Fu, 0x7Fu, 0x85u, 0x9Fu, 0x202Au, 0x202Eu, 0x2066u, 0x2069u })
            QTest::addRow("U+%04X", u) << u << true;
        // The zero-width joiner 0x200D stays, as emoji and Persian need it. 0x1F600 does not fit
        // in 16 bits, hence the char32_t argument.
        for (const uint u : { 0x20u, 0x41u, 0xA0u, 0xE9u, 0x200Du, 0x2070u, 0x1F600u })
            QTest::addRow("U+%04X", u) << u << false;
    }
    void storedNamesDropControls()
    {
        QFETCH(uint, codePoint);
        QFETCH(bool, dropped);
        QCOMPARE(isControlOrBidiControl(char32_t(codePoint)), dropped);
    }

    // Longer texts (descriptions, comments, messages) keep their lines; the rest of the
    // rule is the names' one.
    void displayTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Markup comes back as it was, not escaped.
        QTest::newRow("plain") << QStringLiteral("Équipe <b>Paie</b> & co") << QStringLiteral("Équipe <b>Paie</b> & co");
        // Here \r\n counts as one line end, and a lone \r or U+2028 also becomes \n, unlike in
        // names, where each turns into a blank.
        QTest::newRow("lines kept") << QStringLiteral("un\ndeux\r\ntrois\rquatre\u2028cinq")
                                    << QStringLiteral("un\ndeux\ntrois\nquatre\ncinq");
        QTest::newRow("override") << QStringLiteral("Alice\u202E (admin)\n") << QStringLiteral("Alice (admin)\n");
        QTest::newRow("tab and controls") << QStringLiteral("a\tb\u0007c") << QStringLiteral("a b\uFFFDc");
        QTest::newRow("blank stays blank") << QStringLiteral("  ") << QStringLiteral("  ");
        QTest::newRow("long, not cut") << QString(3000, QLatin1Char('x')) << QString(3000, QLatin1Char('x'));
    }
    void displayTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(displayText(text), shown);
    }

    // The rename field: hidden characters shown as marks one for one; left unchanged, the
    // real name comes back; changed, no mark and no hidden character is sent.
    void editedNames_data()
    {
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("sent");
        const QString overridden = QStringLiteral("photo\u202Egpj.exe");
        // The edited text equals the shown one, so the real name comes back with its override
        // still in it.
        QTest::newRow("override untouched") << overridden << QStringLiteral("photo\uFFFDgpj.exe")
                                            << QStringLiteral("photo\uFFFDgpj.exe") << overridden;
        // One change anywhere is enough to lose the mark: it is removed from the result and the
        // character it stood for is not put back.
        QTest::newRow("override, stem changed") << overridden << QStringLiteral("photo\uFFFDgpj.exe")
                                                << QStringLiteral("vacances\uFFFDgpj.exe") << QStringLiteral("vacancesgpj.exe");
        QTest::newRow("override pasted in a plain name") << QStringLiteral("a.txt") << QStringLiteral("a.txt")
                                                         << QStringLiteral("b\u2067.txt") << QStringLiteral("b.txt");
        // The first mark was replaced by a typed blank, which is kept; the mark left at the end is
        // removed.
        QTest::newRow("line break and mark of direction")
            << QStringLiteral("Compta\n2026\u200F") << QStringLiteral("Compta\uFFFD2026\uFFFD")
            << QStringLiteral("Compta 2026\uFFFD") << QStringLiteral("Compta 2026");
        QTest::newRow("joiner of an emoji kept") << QStringLiteral("👩\u200D💻.png") << QStringLiteral("👩\u200D💻.png")
                                                 << QStringLiteral("👩\u200D💻 2.png") << QStringLiteral("👩\u200D💻 2.png");
        const QString zalgo = QStringLiteral("Z") + QString(40, QChar(0x0301)) + QStringLiteral("a.txt");
        const QString zalgoShown = QStringLiteral("Z\u0301\u0301\u0301a.txt");
        // The field shows 3 of the 40 accents, yet an untouched edit gives back all 40. Once
        // renamed, only the 3 that were shown are sent.
        QTest::newRow("pile of marks") << zalgo << zalgoShown << zalgoShown << zalgo;
        QTest::newRow("pile of marks, renamed")
            << zalgo << zalgoShown << QStringLiteral("Z\u0301\u0301\u0301b.txt") << QStringLiteral("Z\u0301\u0301\u0301b.txt");
        // Blanks at the ends do not count as a change, so "x" still gives back the real " x ".
        QTest::newRow("untouched, blanks around") << QStringLiteral(" x ") << QStringLiteral(" x ")
                                                  << QStringLiteral("x") << QStringLiteral(" x ");
    }
    void editedNames()
    {
        QFETCH(QString, real);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        QFETCH(QString, sent);
        QCOMPARE(editableName(real), shown);
        // The shown text is not passed in, so whether the edit changed anything has to be worked
        // out from the real name.
        QCOMPARE(nameFromEdit(real, edited), sent);
    }
};

KORVANE_TEST(CommonTest)
#include "common_test.moc"
