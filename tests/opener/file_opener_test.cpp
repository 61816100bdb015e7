/*
 * Checks when a drive file may be handed to a local application and what the user is told when it
 * may not. The opener under test is real, but its download queue is scripted, its launcher only
 * notes the path and its feedback only collects texts, so nothing is started on the machine. A
 * remote open asks the queue for a cached copy, enqueues a download if there is none, and waits
 * for its end or a time limit before launching. Other tests judge names, contents, permissions and
 * links directly. The queue and launch list are fixture members, cleared before each test.
 */
#include "features/opener/application/file_open_feedback.h"
#include "features/opener/application/file_opener.h"
#include "features/opener/application/opener_downloads.h"
#include "features/opener/domain/open_safety.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

// Needed for these enums to travel through addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside any namespace and name the type in full.
Q_DECLARE_METATYPE(korvane::ScanStatus)
Q_DECLARE_METATYPE(korvane::DlpStatus)

namespace {

// Collects texts in call order so that a test can compare whole lists, which also catches a
// message shown twice. The durations are ignored.
struct RecordedFeedback final : FileOpenFeedback {
    QStringList progress;
    QStringList infos;
    QStringList errors;
    // Counted rather than kept as a flag, so a progress notice hidden twice would show.
    int hidden = 0;
    void showProgress(const QString& text, std::chrono::milliseconds) override { progress.append(text); }
    void hideProgress() override { ++hidden; }
    void showInfo(const QString& text, std::chrono::milliseconds) override { infos.append(text); }
    void showError(const QString& text) override { errors.append(text); }
};

// A download queue whose cache and outcome the test decides.
class ScriptedDownloads final : public OpenerDownloads {
public:
    QList<std::optional<QString>> cachedAnswers; // one per call, the last one repeats
    std::optional<DownloadState> endOnEnqueue; // reported while the request is queued
    QList<DownloadRequest> enqueued;

    QCoro::Task<std::optional<QString>> cachedPath(QString, std::optional<QString>) override
    {
        // With two or more answers the first is consumed; a lone answer is left in place and
        // repeats; an empty list means "not cached". So { nullopt, copy } gives a miss, then the
        // copy on every later call.
        const std::optional<QString> answer = cachedAnswers.size() > 1 ? cachedAnswers.takeFirst()
            : cachedAnswers.isEmpty()                                  ? std::nullopt
                                                                       : cachedAnswers.first();
        co_return answer;
    }
    QCoro::Task<QString> enqueue(DownloadRequest request) override
    {
        enqueued.append(request);
        // Emitted before the task id is returned, so the caller hears of the end while still
        // waiting for enqueue(). It must be listening beforehand and recognise the download by
        // item id, as it has no task id yet.
        if (endOnEnqueue)
            Q_EMIT progress(DownloadProgress { request.itemId, *endOnEnqueue, QStringLiteral("disque plein") });
        co_return QStringLiteral("task-1");
    }
};

DriveItem remoteFile(const QString& name)
{
    DriveItem item;
    item.id = QStringLiteral("f1");
    item.driveId = QStringLiteral("d1");
    item.name = name;
    item.size = 4;
    item.contentHash = QStringLiteral("abc");
    return item;
}

// Returns the full path, or an empty string if the file could not be opened or fully written, so
// callers check it or see their comparisons fail.
QString writeFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes, bool executable)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    // Closed first so that the bytes are on disk, under the final permissions, when the opener
    // looks at the file.
    file.close();
    // Permissions are set outright instead of left to the defaults, so the executable bit is
    // present exactly when the row asks for it.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

} // namespace

class FileOpenerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Opener instances refer to this queue, and it outlives them as a member of the fixture.
    ScriptedDownloads m_downloads;
    QStringList m_launched;

    // Builds an opener whose launcher records the path and returns a default OpenResult, which the
    // opener takes as success. The lambda captures the fixture, so launches from any opener made
    // here land in the same list.
    FileOpener makeOpener(std::chrono::milliseconds limit = FileOpener::kDefaultDownloadLimit)
    {
        return FileOpener(
            m_downloads, {}, nullptr, nullptr,
            [this](const QString& path) {
                m_launched.append(path);
                return OpenResult {};
            },
            limit);
    }

private Q_SLOTS:
    // Runs before every test function and every data row; without it an answer or launch from one
    // row would be counted in the next.
    void init()
    {
        m_launched.clear();
        m_downloads.cachedAnswers.clear();
        m_downloads.endOnEnqueue.reset();
        m_downloads.enqueued.clear();
    }

    // Whatever its name or its content says, a file that could run is never handed to
    // the system.
    void filesThatCouldRunAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("opened");
        QTest::newRow("document") << QStringLiteral("notes.txt") << QByteArray("hello") << false << true;
        // The upper-case extension shows that harmless types are recognised whatever their case
        // too.
        QTest::newRow("pdf") << QStringLiteral("Rapport.PDF") << QByteArray("%PDF-1.7") << false << true;
        // Name and content both look like a picture; the executable bit alone is reason to refuse.
        QTest::newRow("executable bit") << QStringLiteral("photo.jpg") << QByteArray("\xff\xd8") << true << false;
        QTest::newRow("launcher entry") << QStringLiteral("Facture.desktop") << QByteArray("[Desktop Entry]") << false
                                        << false;
        QTest::newRow("shell script") << QStringLiteral("install.sh") << QByteArray("echo hi") << false << false;
        // No extension and no executable bit: only the "#!" at the start of the content gives it
        // away.
        QTest::newRow("script by content")
            << QStringLiteral("lisez-moi") << QByteArray("#!/bin/sh\nrm -rf ~") << false << false;
        // The literal is split after \x7f because E is a hex digit and would otherwise be read as
        // part of the escape. The result is the ELF signature behind a picture's name.
        QTest::newRow("program by content") << QStringLiteral("image.png")
                                            << QByteArray("\x7f"
                                                          "ELF\x02\x01")
                                            << false << false;
        QTest::newRow("windows program") << QStringLiteral("setup.EXE") << QByteArray("MZ") << false << false;
        QTest::newRow("batch") << QStringLiteral("run.bat") << QByteArray("@echo off") << false << false;
        QTest::newRow("command") << QStringLiteral("run.cmd") << QByteArray("@echo off") << false << false;
        QTest::newRow("shortcut") << QStringLiteral("Documents.lnk") << QByteArray("L") << false << false;
        QTest::newRow("powershell") << QStringLiteral("update.ps1") << QByteArray("Get-Item") << false << false;
        // Windows drops a trailing dot, so this name would end up as an .exe; taking the text
        // after the last dot would give an empty extension and miss it.
        QTest::newRow("trailing dot") << QStringLiteral("invoice.pdf.exe.") << QByteArray("MZ") << false << false;
    }
    void filesThatCouldRunAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, opened);
        const QString path = writeFixture(m_dir, name, content, executable);
        QVERIFY(!path.isEmpty());
        RecordedFeedback feedback;
        QCOMPARE(makeOpener().openLocal(path, name, feedback), opened);
        // An opened file is launched once with its exact path, and a refused one not at all. The
        // return value alone would not show a launch that happened before the refusal.
        QCOMPARE(m_launched, opened ? QStringList { path } : QStringList {});
        QCOMPARE(feedback.errors, opened ? QStringList {} : QStringList { FileOpener::refusedText(name) });
    }

    // The types that start a program, mount a disk or run a help file's scripts when the
    // system opens them, whatever the case of their extension; look-alikes open.
    void launchTypesAreRecognised_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("runnable");
        for (const char* name : { "aide.chm", "aide.HLP", "disque.iso", "disque.img", "disque.vhd", "disque.VHDX",
                 "macro.xll", "composant.wsc", "composant.sct", "appli.jnlp", "recherche.search-ms",
                 "connecteur.searchconnector-ms", "complement.xlam", "script.msh1xml" })
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // Near misses: "iso" is a bare name without a dot, and "notes.txt.bak" is judged by its
        // last part. Matching on the end of the name instead of the extension would wrongly catch
        // the first.
        for (const char* name : { "photo.jpeg", "image.svg", "Lettre.docx", "tableau.xlsx", "scenario", "iso",
                 "notes.txt.bak" })
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void launchTypesAreRecognised()
    {
        QFETCH(QString, name);
        QFETCH(bool, runnable);
        QCOMPARE(OpenSafety::hasRunnableExtension(name), runnable);
    }

    // The link is called harmless.txt but leads to a .sh file. Judging the link's own name would
    // let it through, so the check has to resolve it first.
    void aLinkIsJudgedByWhatItPointsTo()
    {
        const QString target = writeFixture(m_dir, QStringLiteral("payload.sh"), "echo", false);
        const QString link = m_dir.filePath(QStringLiteral("harmless.txt"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(!OpenSafety::isSafeToOpen(link));
    }

    // A download that never ends does not leave the user waiting without a word.
    void aDownloadThatNeverEndsTimesOut()
    {
        auto feedback = std::make_shared<RecordedFeedback>();
        // No cached answer and no scripted end are set, so the request is queued and nothing more
        // is ever reported. The 50 ms limit is what ends the wait and keeps the test short.
        FileOpener opener = makeOpener(std::chrono::milliseconds(50));
        test::runTask(opener.open(remoteFile(QStringLiteral("gros.mov")), feedback));
        QCOMPARE(m_downloads.enqueued.size(), 1);
        QCOMPARE(feedback->progress, QStringList { FileOpener::downloadingText(QStringLiteral("gros.mov")) });
        // The progress notice must be taken down on the timeout path too, or it would stay beside
        // the error.
        QCOMPARE(feedback->hidden, 1);
        QCOMPARE(feedback->errors, QStringList { FileOpener::timedOutText(QStringLiteral("gros.mov")) });
        QVERIFY(m_launched.isEmpty());
    }

    // An infected or data-loss-blocked file is never handed over, not even from a local
    // copy that is already there; other scan states open.
    void blockedFilesNeverReachALocalApplication_data()
    {
        QTest::addColumn<ScanStatus>("scan");
        QTest::addColumn<DlpStatus>("dlp");
        QTest::addColumn<bool>("opens");
        QTest::newRow("infected") << ScanStatus::Infected << DlpStatus::Clean << false;
        QTest::newRow("dlp blocked") << ScanStatus::Clean << DlpStatus::Blocked << false;
        QTest::newRow("dlp flagged") << ScanStatus::Clean << DlpStatus::Flagged << true;
        // Only Infected and Blocked stop a file. Pending and Unknown mean no verdict yet, and
        // treating them as a refusal would lock users out of files not yet scanned.
        QTest::newRow("scan pending") << ScanStatus::Pending << DlpStatus::Unknown << true;
    }
    void blockedFilesNeverReachALocalApplication()
    {
        QFETCH(ScanStatus, scan);
        QFETCH(DlpStatus, dlp);
        QFETCH(bool, opens);
        const QString copy = writeFixture(m_dir, QStringLiteral("cached-report"), "data", false);
        // A single answer repeats, so the copy is found however often the opener asks. A blocked
        // file is thus refused despite being at hand.
        m_downloads.cachedAnswers = { copy };
        DriveItem item = remoteFile(QStringLiteral("rapport.txt"));
        item.scanStatus = scan;
        item.dlpStatus = dlp;
        auto feedback = std::make_shared<RecordedFeedback>();
        FileOpener opener = makeOpener();
        test::runTask(opener.open(item, feedback));
        QCOMPARE(m_launched.size(), opens ? 1 : 0);
        QCOMPARE(feedback->errors, opens ? QStringList {} : QStringList { FileOpener::kBlockedText });
        // Holds in both outcomes: a blocked file is not fetched, and an allowed one is served from
        // the cache without a download.
        QVERIFY(m_downloads.enqueued.isEmpty());
    }

    // The end of a download reported while it is being queued is not missed.
    void aDownloadEndingAtOnceOpensTheFile()
    {
        const QString copy = writeFixture(m_dir, QStringLiteral("cache-copy"), "data", false);
        // The first lookup misses, which leads to enqueue(); Done is emitted during that call; the
        // second lookup then returns the copy that gets launched. If the early signal were lost,
        // the opener would wait until its time limit and report an error.
        m_downloads.cachedAnswers = { std::nullopt, copy };
        m_downloads.endOnEnqueue = DownloadState::Done;
        auto feedback = std::make_shared<RecordedFeedback>();
        FileOpener opener = makeOpener();
        test::runTask(opener.open(remoteFile(QStringLiteral("memo.txt")), feedback));
        QCOMPARE(m_launched, QStringList { copy });
        QVERIFY(feedback->errors.isEmpty());
    }

    void aFailedDownloadSaysWhy()
    {
        // With no cached answers set, the lookup misses and the download is queued, failing at
        // once.
        m_downloads.endOnEnqueue = DownloadState::Failed;
        auto feedback = std::make_shared<RecordedFeedback>();
        FileOpener opener = makeOpener();
        test::runTask(opener.open(remoteFile(QStringLiteral("memo.txt")), feedback));
        // The reason is the message sent along with the progress signal, joined to the opener's
        // own text; dropping it would leave the user without a cause.
        QCOMPARE(feedback->errors, QStringList { QStringLiteral("Échec du téléchargement : disque plein") });
        QVERIFY(m_launched.isEmpty());
    }
};

KORVANE_TEST(FileOpenerTest)
#include "file_opener_test.moc"
