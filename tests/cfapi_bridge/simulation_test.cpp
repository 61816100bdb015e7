/*
 * Drives the simulated sync system through its public calls and checks the rules it enforces. A
 * root is registered and connected, and a placeholder is created under it. A requested fetch is
 * then answered with CfExecute, using the connection key and the transfer key from the earlier
 * steps. The fetch callback sends no data: it only notes that it ran and on which thread, and the
 * test itself plays the provider. A separate test covers the window messages, posted from other
 * threads and handled where the pump runs.
 */
#include "simulation/simulated_cloud_files.h"
#include "support/test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace korvane::cloud_files;

namespace {

// Returns a temporary, so callers keep it in a named variable for as long as they use its c_str()
// pointer.
std::u16string wide(const QString& text)
{
    return text.toStdU16String();
}

// Atomic because the callback writes these from another thread than the one that checks them. They
// outlive a single run, so transferRules resets the count for each row.
std::atomic<int> g_fetchCalls { 0 };
std::atomic<bool> g_fetchOnOtherThread { false };
// Not atomic: it has to be set before a fetch is requested, as transferRules does.
std::thread::id g_testThread;

void countFetch(const CfCallbackInfo*, const CfCallbackParameters*)
{
    ++g_fetchCalls;
    g_fetchOnOtherThread = std::this_thread::get_id() != g_testThread;
}

} // namespace

// The rules of the simulated system that the plug-in's behaviour depends on.
class SimulatedCloudFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs transferRules once for each row here, with a fresh directory and system every time.
    void transferRules_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("accepted");
        // The file is 10000 bytes: 4096-byte alignment except for the fragment that ends the file.
        QTest::newRow("first block") << qint64(0) << qint64(4096) << true;
        // 8192 + 1808 = 10000, so the short length is allowed because it ends exactly at the end
        // of the file.
        QTest::newRow("last fragment") << qint64(8192) << qint64(1808) << true;
        QTest::newRow("whole file") << qint64(0) << qint64(10000) << true;
        // 100 + 4096 = 4196 lies well inside the file, so only the offset can be the reason for
        // the refusal.
        QTest::newRow("unaligned offset") << qint64(100) << qint64(4096) << false;
        QTest::newRow("unaligned length mid-file") << qint64(0) << qint64(100) << false;
        // Both numbers are aligned, but 8192 + 4096 = 12288 goes beyond 10000.
        QTest::newRow("past the end") << qint64(8192) << qint64(4096) << false;
        // A multiple of 4096 on purpose, so that the sign alone decides.
        QTest::newRow("negative offset") << qint64(-4096) << qint64(4096) << false;
        QTest::newRow("empty") << qint64(0) << qint64(0) << false;
    }

    void transferRules()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        SimulatedCloudFiles system;
        g_testThread = std::this_thread::get_id();
        g_fetchCalls = 0;
        const std::u16string root = wide(dir.path());
        CfSyncRegistration registration;
        registration.structSize = 72;
        CfSyncPolicies policies;
        policies.structSize = 24;
        QCOMPARE(system.CfRegisterSyncRoot(root.c_str(), &registration, &policies, 0), kSOk);
        // No count is passed along with the table; the kCfCallbackTypeNone entry marks its end.
        const CfCallbackRegistration table[]
            = { { kCfCallbackTypeFetchData, &countFetch }, { kCfCallbackTypeNone, nullptr } };
        std::int64_t connection = 0;
        QCOMPARE(system.CfConnectSyncRoot(root.c_str(), table, nullptr, 0, &connection), kSOk);
        CfPlaceholderCreateInfo info;
        info.relativeFileName = u"f.bin";
        info.fsMetadata.fileSize = 10000;
        QCOMPARE(system.CfCreatePlaceholders(root.c_str(), &info, 1, 0, nullptr), kSOk);
        // The entry carries its own result beside that of the whole call, so both are checked.
        QCOMPARE(info.result, kSOk);
        // The placeholder shows its full size before a single byte has been transferred.
        QCOMPARE(QFileInfo(dir.filePath("f.bin")).size(), qint64(10000));

        // Asks for the whole file in every row, whatever part the row then transfers. The checks
        // that follow do not wait, so they rely on the callback having finished when this returns.
        const std::int64_t transferKey = system.requestFetch(dir.filePath("f.bin").toStdString(), 0, 10000);
        QCOMPARE(g_fetchCalls.load(), 1);
        QVERIFY(g_fetchOnOtherThread);
        CfOperationInfo operation;
        operation.structSize = 48;
        operation.connectionKey = connection;
        operation.transferKey = transferKey;
        // A negative length turned into size_t would ask for a huge buffer, hence the floor of
        // zero.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max<qint64>(length, 0)), 0x5A);
        CfOperationParameters parameters;
        parameters.paramSize = 40;
        parameters.transferData.buffer = data.empty() ? nullptr : data.data();
        parameters.transferData.offset = offset;
        parameters.transferData.length = length;
        const HResult result = system.CfExecute(&operation, &parameters);
        QCOMPARE(result >= 0, accepted);
        if (!accepted) {
            // Misaligned, out of range and empty transfers are all refused with the same code, and
            // there is no data to check afterwards.
            QCOMPARE(result, hresultFromWin32(kErrorCloudFileInvalidRequest));
            return;
        }
        const auto placeholder = system.placeholder(dir.filePath("f.bin").toStdString());
        QVERIFY(placeholder->hydrated.covers(offset, offset + length));
        // Reads the file itself, so the bytes must have reached the disk and not just the record
        // of hydrated ranges.
        QFile file(dir.filePath("f.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(offset));
        QCOMPARE(file.read(length), QByteArray(static_cast<qsizetype>(length), 0x5A));
        // The request covers 10000 bytes, so 4096 or 1808 of them leave it open; only the
        // whole-file row completes it.
        QCOMPARE(system.fetchRequest(transferKey)->status == SimulatedCloudFiles::FetchRequestState::Status::Completed,
            length == 10000);
    }

    // Nothing is kept of the calls until a test switches the journal on, least of all the
    // transferred bytes; then each call and its buffer are recorded.
    void journalRecordsOnlyOnceSwitchedOn()
    {
        QTemporaryDir dir;
        SimulatedCloudFiles system;
        const std::u16string root = wide(dir.path());
        CfSyncRegistration registration;
        registration.structSize = 72;
        CfSyncPolicies policies;
        policies.structSize = 24;
        QCOMPARE(system.CfRegisterSyncRoot(root.c_str(), &registration, &policies, 0), kSOk);
        const CfCallbackRegistration table[]
            = { { kCfCallbackTypeFetchData, &countFetch }, { kCfCallbackTypeNone, nullptr } };
        std::int64_t connection = 0;
        QCOMPARE(system.CfConnectSyncRoot(root.c_str(), table, nullptr, 0, &connection), kSOk);
        CfPlaceholderCreateInfo info;
        info.relativeFileName = u"f.bin";
        info.fsMetadata.fileSize = 8192;
        info.fileIdentity = "id";
        info.fileIdentityLength = 2;
        QCOMPARE(system.CfCreatePlaceholders(root.c_str(), &info, 1, 0, nullptr), kSOk);
        const std::string file = dir.filePath("f.bin").toStdString();
        const std::vector<std::uint8_t> data(4096, 0x5A);
        // Requests a new fetch each time, since every transfer needs a key of its own. Offsets 0
        // and 4096 are the two halves of the 8192-byte file.
        auto transfer = [&](std::int64_t offset) {
            CfOperationInfo operation;
            operation.structSize = 48;
            operation.connectionKey = connection;
            operation.transferKey = system.requestFetch(file, offset, 4096);
            CfOperationParameters parameters;
            parameters.paramSize = 40;
            parameters.transferData.buffer = data.data();
            parameters.transferData.offset = offset;
            parameters.transferData.length = 4096;
            return system.CfExecute(&operation, &parameters);
        };
        QCOMPARE(transfer(0), kSOk);
        QVERIFY(system.calls().empty());
        QVERIFY(system.registrations().empty() && system.connects().empty());
        QVERIFY(system.placeholderCreates().empty() && system.executes().empty());
        // The system's own state is kept all the same.
        QCOMPARE(system.placeholder(file)->hydrated.total(), std::int64_t(4096));

        // Recording does not reach back: the registration, the connection and the first transfer
        // stay out of the journal.
        system.setRecording(true);
        QCOMPARE(transfer(4096), kSOk);
        // The fetch request made inside transfer leaves no entry; only the call that answers it
        // does.
        QVERIFY(system.calls() == std::vector<std::string> { "CfExecute" });
        const auto executes = system.executes();
        QCOMPARE(executes.size(), std::size_t(1));
        QVERIFY(executes[0].bytes == data);
        QCOMPARE(executes[0].offset, std::int64_t(4096));
    }

    void postedMessagesAreDeliveredByThePump()
    {
        // The window procedure captures nothing, so it reports through statics. These keep their
        // values between runs, hence the reset.
        static std::atomic<int> delivered { 0 };
        static std::thread::id deliveredOn;
        delivered = 0;
        SimulatedCloudFiles system;
        WndClassExW windowClass;
        windowClass.cbSize = 80;
        windowClass.className = u"TestWindow";
        windowClass.windowProc
            = [](WindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t) -> std::intptr_t {
            // Adds up the message numbers, so 2 and 3 give 5 and a lost or repeated message
            // changes the sum.
            delivered += static_cast<int>(message);
            deliveredOn = std::this_thread::get_id();
            return 0;
        };
        QVERIFY(system.RegisterClassExW(&windowClass) != 0);
        WindowHandle window = system.CreateWindowExW(
            0, u"TestWindow", u"", 0, 0, 0, 0, 0, messageOnlyParent(), nullptr, nullptr, nullptr);
        QVERIFY(window);
        // Joining each thread before going on ensures that both messages are posted before the
        // check that none has been delivered yet.
        std::thread([&system, window] { system.PostMessageW(window, 2, 0, 0); }).join();
        std::thread([&system, window] { system.PostMessageW(window, 3, 0, 0); }).join();
        QCOMPARE(delivered.load(), 0);
        QCOMPARE(system.pumpMessages(), 2);
        QCOMPARE(delivered.load(), 5);
        QVERIFY(deliveredOn == std::this_thread::get_id());
        QVERIFY(system.DestroyWindow(window));
        // The error code is read straight after the failed post, before another call can replace
        // it.
        QVERIFY(!system.PostMessageW(window, 1, 0, 0));
        QCOMPARE(system.GetLastError(), kErrorInvalidWindowHandle);
    }
};

KORVANE_TEST(SimulatedCloudFilesTest)
#include "simulation_test.moc"
