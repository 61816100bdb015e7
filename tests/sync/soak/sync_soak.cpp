// Two sync clients, each a process with its own home, edit one drive of the loopback
// fake service at random for a while, then stop editing; their folders and the service
// must come to hold the same files, and every line a user wrote must still be in one of
// them unless a user deleted it. Conflicts are counted, as copies and as records.
//
//   sync_soak [--seconds <edit time>] [--seed <n>] [--settle <max seconds>]
//
// The CTest run edits for 25 s; bench/sync runs it for 10 minutes. The seed (printed)
// replays the same choices of edits; timings between the processes still vary.
#include "support/fake_service.h"
#include "support/run_task.h"
#include "sync/soak/soak_client.h"
#include "sync/soak/soak_drive.h"
#include "sync/soak/soak_editor.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kSoakDrive = QStringLiteral("d1");

// Writes one line of the protocol between client and parent. Stdout is a pipe there and so is
// buffered in blocks; without the flush the parent would wait for a line still held in this
// process.
void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// treeFrom() is the inverse, used by the parent on the answer.
QJsonObject treeJson(const QMap<QString, QString>& tree)
{
    QJsonObject json;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

// The client side: sync, edit for the given time, then answer the parent's questions.
int runClient(const QCommandLineParser& options)
{
    SoakClient client(options.value(QStringLiteral("home")), QUrl(options.value(QStringLiteral("url"))), kSoakDrive);
    // The parent does not look at this exit code; it notices that "ready" does not come.
    if (!client.start())
        return 3;
    const QString user = options.value(QStringLiteral("user"));
    SoakEditor editor(client.syncRoot(), user, options.value(QStringLiteral("seed")).toUInt());
    // Said before the first edit, so the parent's wait for the edits begins when both clients are
    // running.
    say("ready");
    editor.start();
    // The editor is stopped before "idle" is said, so no edit follows that line. Syncing goes on:
    // "idle" means that the user is done, not that the folder has caught up.
    QTimer::singleShot(std::chrono::seconds(options.value(QStringLiteral("seconds")).toInt()), &editor, [&editor] {
        editor.stop();
        say("idle");
    });

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    // Bytes read but not yet ended by a newline. A read may bring half a command or several:
    // "tree\nrep" runs tree and keeps "rep" for the next read.
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &commands, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // The parent went away: end as a killed client would.
            ::_exit(4);
        }
        pending.append(buffer, got);
        while (pending.contains('\n')) {
            const QByteArray command = pending.left(pending.indexOf('\n'));
            // The extra byte is the newline; if it stayed, the next command would be read as
            // empty.
            pending.remove(0, command.size() + 1);
            if (command == "tree") {
                // The answer repeats the question's word and a space, by which ask() recognises
                // it. The tree is read from disk at this moment, while the engine may still be
                // changing it.
                say("tree "
                    + QJsonDocument(treeJson(SoakEditor::treeBelow(client.syncRoot()))).toJson(QJsonDocument::Compact));
            } else if (command == "report") {
                // The editor's lines and counts, joined by the engine's figures under keys that
                // runParent() reads by the same names.
                QJsonObject report = editor.report();
                report.insert(QStringLiteral("cycles"), client.cycles());
                report.insert(QStringLiteral("confirmedHolds"), client.confirmedHolds());
                report.insert(QStringLiteral("conflictRecords"), client.conflictRecords());
                say("report " + QJsonDocument(report).toJson(QJsonDocument::Compact));
            } else if (command == "quit") {
                runTask(client.stop());
                // Uploads may still be on their way; the state that matters is on disk.
                std::fflush(stdout);
                ::_exit(0);
            }
        }
    });
    // The loop serves the engine, the editor's timer and the commands alike. The handler above
    // leaves through _exit, which runs no destructors.
    return QCoreApplication::exec();
}

// One client process, seen from the parent: its lines on stdout, its log in its home.
struct SoakChild {
    QString user;
    // Declared before the process, so it is destroyed after it: QProcess kills a child still
    // running in its destructor, and the home is removed once nothing writes to it.
    QTemporaryDir home;
    QProcess process;
    // The start of a line whose newline has not arrived yet; whole lines move on to the list
    // below.
    QByteArray out;
    QList<QByteArray> lines;

    // Lines are kept after they are read, so a "ready" or "idle" that comes while something else
    // is awaited is still found later by has().
    void read()
    {
        out += process.readAllStandardOutput();
        while (out.contains('\n')) {
            lines.append(out.left(out.indexOf('\n')));
            out.remove(0, lines.last().size() + 1);
        }
    }
    bool has(const QByteArray& line) const { return lines.contains(line); }
    // Sends a question and waits for the answer that starts with the question.
    std::optional<QJsonObject> ask(const QByteArray& question, int timeoutMs = 60000)
    {
        // Answers to the same question from an earlier round must go first, or the settling loop
        // would take an old tree for the new one.
        lines.removeIf([&](const QByteArray& line) { return line.startsWith(question + ' '); });
        process.write(question + '\n');
        std::optional<QJsonObject> answer;
        waitUntil(
            [&] {
                // Reading comes before the check of the process state, so an answer sent just
                // before the client ended still counts. A client that ended without one stops the
                // wait early, and the result is empty as after a timeout.
                read();
                for (const QByteArray& line : std::as_const(lines)) {
                    // The space keeps a longer word that begins alike from matching. Text that
                    // does not parse as JSON gives an empty object, which still counts as an
                    // answer.
                    if (line.startsWith(question + ' '))
                        answer = QJsonDocument::fromJson(line.mid(question.size() + 1)).object();
                }
                return answer.has_value() || process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        return answer;
    }
    QByteArray logTail() const
    {
        QFile log(QDir(home.path()).filePath(QStringLiteral("client.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = log.readAll();
        // The last 4000 bytes, or the whole log if it is shorter; the cut may fall inside a line.
        return all.right(4000);
    }
};

// Gives the service's files the form of SoakEditor::treeBelow(), relative path to SHA-256 in hex,
// so that the maps can be compared with ==.
QMap<QString, QString> driveTree(const SoakDrive& drive)
{
    QMap<QString, QString> tree;
    const QMap<QString, QByteArray> files = drive.files();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        tree.insert(
            it.key(), QString::fromLatin1(QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex()));
    return tree;
}

QMap<QString, QString> treeFrom(const QJsonObject& json)
{
    QMap<QString, QString> tree;
    for (auto it = json.begin(); it != json.end(); ++it)
        tree.insert(it.key(), it.value().toString());
    return tree;
}

// The first pass finds what the second tree lacks or holds differently, the second pass what the
// first lacks. With {x:1, y:2} against {y:3, z:4} it reports x as only in the first, y as other
// bytes and z as only in the second.
QStringList treeDifference(const QMap<QString, QString>& a, const QMap<QString, QString>& b)
{
    QStringList differences;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key()))
            differences.append(QStringLiteral("only in the first: ") + it.key());
        else if (b.value(it.key()) != it.value())
            differences.append(QStringLiteral("other bytes: ") + it.key());
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()))
            differences.append(QStringLiteral("only in the second: ") + it.key());
    }
    return differences;
}

// Turns a report's array back into the byte lines that the service's files are split into, so that
// the sets can be subtracted from each other.
QSet<QByteArray> linesOf(const QJsonArray& array)
{
    QSet<QByteArray> lines;
    for (const QJsonValue& value : array)
        lines.insert(value.toString().toUtf8());
    return lines;
}

// Returns the exit code of a failed run, so callers return its result directly. It may be called
// while the clients are still running; the logs then end wherever they have got to.
int fail(quint32 seed, const QString& why, const QList<SoakChild*>& children)
{
    std::fprintf(stderr, "SOAK FAILED (seed %u): %s\n", seed, qPrintable(why));
    // The homes stay for a look at what each client holds.
    for (SoakChild* child : children) {
        child->home.setAutoRemove(false);
        std::fprintf(stderr, "client %s's home: %s\n", qPrintable(child->user), qPrintable(child->home.path()));
    }
    for (const SoakChild* child : children)
        std::fprintf(
            stderr, "--- end of client %s's log ---\n%s\n", qPrintable(child->user), child->logTail().constData());
    return 1;
}

int runParent(const QCommandLineParser& options)
{
    const int seconds = options.value(QStringLiteral("seconds")).toInt();
    const int settleSeconds = options.value(QStringLiteral("settle")).toInt();
    // Without a given seed the clock in milliseconds serves, cut to its low 32 bits.
    const quint32 seed = options.isSet(QStringLiteral("seed")) ? options.value(QStringLiteral("seed")).toUInt()
                                                               : quint32(QDateTime::currentMSecsSinceEpoch());
    std::printf("soak: seed %u, %d s of edits by two clients\n", seed, seconds);
    // Flushed at once, so the seed needed for a replay is known even if the run is broken off.
    std::fflush(stdout);

    // The order of these locals matters: they are destroyed in reverse, so the clients end before
    // the drive and the service they talk to.
    FakeService service;
    if (!service.start())
        return 2;
    SoakDrive drive(service, kSoakDrive);

    SoakChild a;
    SoakChild b;
    a.user = QStringLiteral("a");
    b.user = QStringLiteral("b");
    const QList<SoakChild*> children { &a, &b };
    // Every write the service takes, timed like the clients' logs, for tracing a failure.
    // It lies in client a's home, kept when the run fails.
    QFile serviceLog(QDir(a.home.path()).filePath(QStringLiteral("service.log")));
    // The log is an aid: if it cannot be opened, the run goes on without it.
    if (serviceLog.open(QIODevice::WriteOnly))
        QObject::connect(&service, &FakeService::requestReceived, &serviceLog, [&serviceLog](const RecordedRequest& request) {
            if (request.method == "GET")
                return;
            QByteArray line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8() + ' '
                + QByteArray::number(request.connectionId) + ' ' + request.method + ' ' + request.path.toUtf8();
            // Short JSON bodies are logged because they tell what a request changes, while file
            // contents and long bodies would swamp the log.
            if (request.header("content-type").startsWith("application/json") && request.body.size() < 300)
                line += ' ' + request.body;
            serviceLog.write(line + '\n');
            // Flushed per line, so the file is up to date whenever the run ends.
            serviceLog.flush();
        });
    for (SoakChild* child : children) {
        // Stderr goes to a file and stays apart from stdout, which carries the protocol; a log
        // message there would mix with the answers.
        child->process.setStandardErrorFile(QDir(child->home.path()).filePath(QStringLiteral("client.log")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("korvane.*.debug=false"));
        // The same time format as in the service's log, so that the logs can be laid side by side.
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}"));
        child->process.setProcessEnvironment(environment);
        // Both clients run this same program. Each gets its own seed out of the given one, so they
        // do not make the same choices: seed 7 gives 14 to client a and 15 to client b, seed 8
        // gives 16 and 17.
        child->process.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--client"), QStringLiteral("--home"), child->home.path(), QStringLiteral("--url"),
                service.baseUrl().toString(), QStringLiteral("--user"), child->user, QStringLiteral("--seed"),
                QString::number(seed * 2 + (child->user == QLatin1String("a") ? 0 : 1)), QStringLiteral("--seconds"),
                QString::number(seconds) });
    }
    QElapsedTimer clock;
    clock.start();
    // Reads from both clients on every check, so neither one's lines are left waiting while the
    // other is slow.
    const auto bothSaid = [&](const QByteArray& line, int timeoutMs) {
        return waitUntil(
            [&] {
                for (SoakChild* child : children)
                    child->read();
                return a.has(line) && b.has(line);
            },
            timeoutMs);
    };
    if (!bothSaid("ready", 60000))
        return fail(seed, QStringLiteral("the clients did not start"), children);
    // The edit time plus two minutes of slack: 145 s for 25 s of edits.
    if (!bothSaid("idle", (seconds + 120) * 1000))
        return fail(seed, QStringLiteral("the clients did not finish their edits"), children);
    const qint64 editsEnded = clock.elapsed();

    // Settling: the three trees must meet and stay met for two rounds a second apart.
    QMap<QString, QString> treeA;
    QMap<QString, QString> treeB;
    QMap<QString, QString> served;
    int equalRounds = 0;
    QStringList divergence;
    while (equalRounds < 2) {
        // Running out of time leaves the loop but not the run: the reports are still fetched, so
        // the failure message can name lost lines beside the differences.
        if (clock.elapsed() - editsEnded > qint64(settleSeconds) * 1000) {
            divergence += QStringLiteral("no convergence after %1 s").arg(settleSeconds);
            divergence += QStringLiteral("client a against the service:");
            divergence += treeDifference(treeA, served);
            divergence += QStringLiteral("client b against the service:");
            divergence += treeDifference(treeB, served);
            divergence += QStringLiteral("the service's files:");
            divergence += served.keys();
            break;
        }
        // The condition never holds, so this is a pause of 500 ms between rounds.
        waitUntil([] { return false; }, 500);
        // The three trees are taken one after the other and not at one instant, so a single equal
        // round could be chance while a change is still on its way.
        const std::optional<QJsonObject> answerA = a.ask("tree");
        const std::optional<QJsonObject> answerB = b.ask("tree");
        if (!answerA || !answerB)
            return fail(seed, QStringLiteral("a client stopped answering"), children);
        treeA = treeFrom(*answerA);
        treeB = treeFrom(*answerB);
        served = driveTree(drive);
        // Any difference starts the count again: equal, different, equal, equal counts 1, 0, 1, 2
        // and then ends the loop.
        equalRounds = treeA == served && treeB == served ? equalRounds + 1 : 0;
    }
    const qint64 settled = clock.elapsed() - editsEnded;

    // Asked before "quit", since the lists of lines live in the clients' memory and end with them.
    const std::optional<QJsonObject> reportA = a.ask("report");
    const std::optional<QJsonObject> reportB = b.ask("report");
    if (!reportA || !reportB)
        return fail(seed, QStringLiteral("a client gave no report"), children);
    for (SoakChild* child : children) {
        child->process.write("quit\n");
        child->process.waitForFinished(30000);
    }

    // Lines are looked for in the service's files alone. Once the trees have met, these stand for
    // the clients' folders too.
    QSet<QByteArray> present;
    int conflictCopies = 0;
    const QMap<QString, QByteArray> files = drive.files();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The key is the whole path, so a file inside a folder with such a name counts as well.
        conflictCopies += it.key().contains(QStringLiteral("(conflit")) ? 1 : 0;
        for (const QByteArray& line : it.value().split('\n')) {
            if (!line.isEmpty())
                present.insert(line);
        }
    }
    // Starts as everything written and shrinks to what nothing accounts for. With a:1, a:2 and b:1
    // written, a:1 present and a:2 deleted by client b, b:1 is left as lost. Deletions of both
    // clients are taken off, since either may delete a file the other wrote in.
    QSet<QByteArray> lost = linesOf(reportA->value(QStringLiteral("written")).toArray());
    lost.unite(linesOf(reportB->value(QStringLiteral("written")).toArray()));
    // Taken before the subtractions below, while the set still holds every line written.
    const int written = int(lost.size());
    lost.subtract(present);
    lost.subtract(drive.deletedLines());
    lost.subtract(linesOf(reportA->value(QStringLiteral("deleted")).toArray()));
    lost.subtract(linesOf(reportB->value(QStringLiteral("deleted")).toArray()));

    if (divergence.isEmpty())
        std::printf("soak: %d s of edits, settled %.1f s after\n", seconds, double(settled) / 1000.0);
    else
        std::printf("soak: %d s of edits, not settled %.1f s after\n", seconds, double(settled) / 1000.0);
    for (const QJsonObject* report : { &*reportA, &*reportB }) {
        std::printf("soak: client %s: %s, %d cycles, %d conflict records, %d held deletions confirmed\n",
            report == &*reportA ? "a" : "b",
            QJsonDocument(report->value(QStringLiteral("counts")).toObject())
                .toJson(QJsonDocument::Compact)
                .constData(),
            report->value(QStringLiteral("cycles")).toInt(), report->value(QStringLiteral("conflictRecords")).toInt(),
            report->value(QStringLiteral("confirmedHolds")).toInt());
    }
    std::printf("soak: %d lines written, %d files at the end (%d conflict copies), %d edits applied by the service, "
                "%lld requests (%lld for versions a content update replaced)\n",
        written, int(files.size()), conflictCopies, drive.editsApplied(), qint64(service.requests().size()),
        qint64(service.requestsTo("GET", QStringLiteral("/api/v1/drives/:d/items/:i/versions/:n/content")).size()));
    std::fflush(stdout);
    // Kept apart from convergence: trees can agree and still lack a line, so a run that settled
    // may fail here.
    if (!lost.isEmpty()) {
        QStringList names;
        for (const QByteArray& line : std::as_const(lost))
            names.append(QString::fromUtf8(line));
        names.sort();
        divergence += QStringLiteral("%1 lines lost: %2").arg(lost.size()).arg(names.join(QLatin1Char(' ')));
    }
    // Success needs both matching trees and no lost line, as either trouble adds to the same list.
    return divergence.isEmpty() ? 0 : fail(seed, divergence.join(QLatin1Char('\n')), children);
}

} // namespace

// One program plays both roles. The parent starts it again with --client and passes the home,
// address, user, seed and time; --settle is read by the parent alone.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOptions({
        { QStringLiteral("client"), QStringLiteral("Run as one of the two clients.") },
        { QStringLiteral("home"), QStringLiteral("The client's home."), QStringLiteral("folder") },
        { QStringLiteral("url"), QStringLiteral("The service's address."), QStringLiteral("url") },
        { QStringLiteral("user"), QStringLiteral("The client's user."), QStringLiteral("name") },
        { QStringLiteral("seed"), QStringLiteral("Seed of the edits."), QStringLiteral("n") },
        { QStringLiteral("seconds"), QStringLiteral("Time of edits."), QStringLiteral("s"), QStringLiteral("25") },
        { QStringLiteral("settle"), QStringLiteral("Longest wait for the trees to meet."), QStringLiteral("s"),
            QStringLiteral("120") },
    });
    options.process(app);
    return options.isSet(QStringLiteral("client")) ? runClient(options) : runParent(options);
}
