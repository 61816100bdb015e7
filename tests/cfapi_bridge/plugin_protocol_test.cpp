/*
 * Drives the plug-in library through PluginHost and compares its replies, its announced fetches
 * and the simulated system's journal with exact expected values. A method call goes to the
 * plug-in, which acts on the simulated system and returns a MethodReply. Fetches run the other
 * way: requestFetch queues a request, pump delivers the window message that announces it, and
 * transferData or failFetch answers it by id. The usual order is therefore registerSyncRoot,
 * setPlaceholder, requestFetch, pump, answer. The tests share one temporary folder and the
 * simulation's static version settings, which init and cleanup put back between runs.
 */
#include "plugin_host.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace korvane;
using namespace korvane::cloud_files;
using embedder::EncodableList;
using embedder::EncodableMap;
using embedder::EncodableValue;
using embedder::MethodReply;
using test::PluginHost;
using Status = SimulatedCloudFiles::FetchRequestState::Status;

// Evaluates the expression once, so a call with side effects is sent a single time. On failure
// QVERIFY2 returns from the enclosing function, which must therefore return void; inside a helper,
// that leaves the helper and not the test. Commas within braces do not split the macro argument
// here because the parentheses of host.call enclose them.
#define VERIFY_SUCCESS(expression)                                                                                     \
    do {                                                                                                               \
        const MethodReply reply_ = (expression);                                                                       \
        QVERIFY2(reply_.kind == MethodReply::Kind::Success, (reply_.errorCode + " " + reply_.errorMessage).c_str());   \
    } while (false)

// An answer that reaches nothing: success with null, as for a request already gone.
#define VERIFY_NO_OP(expression)                                                                                       \
    do {                                                                                                               \
        const MethodReply reply_ = (expression);                                                                       \
        QVERIFY2(reply_.kind == MethodReply::Kind::Success, (reply_.errorCode + " " + reply_.errorMessage).c_str());   \
        QVERIFY(reply_.value.isNull());                                                                                \
    } while (false)

// Code and message are compared as whole strings, so a change of wording in the plug-in, down to
// the punctuation, breaks the tests that use it. The message may be a literal or a std::string,
// since both convert. An error must also come without details.
#define VERIFY_ERROR(expression, code, message)                                                                        \
    do {                                                                                                               \
        const MethodReply reply_ = (expression);                                                                       \
        QCOMPARE(static_cast<int>(reply_.kind), static_cast<int>(MethodReply::Kind::Error));                           \
        QCOMPARE(reply_.errorCode, std::string(code));                                                                 \
        QCOMPARE(reply_.errorMessage, std::string(message));                                                           \
        QVERIFY(reply_.errorDetails.isNull());                                                                         \
    } while (false)

namespace {

// The expected texts are written without accents because they must match the plug-in's replies
// byte for byte.
const char* const kUnsupported = "La Cloud Files API demande Windows 10 version 1709 (build 16299) ou superieure.";
// One text answers four shapes of path in placeholderFailures: no separator, nothing after the
// last separator, ".." as the name, and nothing before the separator.
const char* const kAbsolutePath = "path doit etre un chemin absolu sous la racine de synchronisation.";
// Starts with a full stop because it is joined directly to the system's text. That text ends with
// its own stop, so the full message reads "is invalid.. Verifier", and the doubled stop is part of
// what is expected.
const char* const kAlignmentHint = ". Verifier l'alignement : offset et longueur doivent etre multiples de 4096 sauf "
                                   "pour le dernier fragment du fichier.";

// Gives the path as UTF-8, the form the method arguments take. Without a name it is the folder
// itself; the named file need not exist.
std::string path(const QTemporaryDir& dir, const QString& name = QString())
{
    return (name.isEmpty() ? dir.path() : dir.filePath(name)).toStdString();
}

// Builds the bytes a file identity is expected to hold: UTF-16 with the low byte first, then a
// terminating NUL unit. For example u"id" gives 69 00 64 00 00 00, six bytes. Splitting the units
// by hand makes the result independent of the byte order of the machine running the tests.
std::vector<std::uint8_t> utf16Identity(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    // The NUL counts as part of the identity. The tests compare whole vectors, so leaving it out
    // would make each comparison fail by two bytes.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17 and, at i = 37, 262 - 256 = 6. As 7
// is odd, the values repeat only after 256 bytes, and a smaller shift shows up in a comparison. A
// shift by a whole 4096-byte block does not, so offsets need a check of their own.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing with content
// that is not empty therefore also proves that the file exists.
QByteArray readFile(const std::string& file)
{
    QFile in(QString::fromStdString(file));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Replaces the content of an existing file. The QFile closes at the end of the function, so the
// data is on its way out before the plug-in opens the file. A failed open is recorded as a test
// failure but returns only from here; the caller goes on.
void writeFile(const std::string& file, const QByteArray& content)
{
    QFile out(QString::fromStdString(file));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
}

// The size travels as a 64-bit integer; placeholderSizeReadsEitherIntegerWidth covers the other
// forms. The fileId becomes the identity of the placeholder.
EncodableMap placeholderArguments(const std::string& file, std::int64_t size, const std::string& fileId = "id-1")
{
    return EncodableMap { { "path", file }, { "size", size }, { "fileId", fileId } };
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot named with "_data" first to fill the
// rows of its namesake. init and cleanup run around each row, but after the rows were built. Rows
// that contain path(m_dir) stay right only because the folder keeps one path for the life of the
// object.
class CfapiBridgeProtocolTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A registered, connected root with one placeholder "f.bin" of `size` bytes.
    void prepare(PluginHost& host, std::int64_t size)
    {
        // Registration has to come first, since a placeholder outside a sync root is refused. If
        // either step fails, the failure is recorded and prepare returns, but the calling test
        // continues with a host that is not ready.
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        VERIFY_SUCCESS(host.call("setPlaceholder", placeholderArguments(path(m_dir, "f.bin"), size)));
    }

    // Reads the id as a 64-bit integer, the width in which the plug-in announces it. Call it after
    // pump, because fetches is empty until then.
    std::int64_t requestIdOf(const EncodableMap& fetch) { return *fetch.at("requestId").getIf<std::int64_t>(); }

private Q_SLOTS:
    // When this slot fails, Qt Test skips the test functions. A library that cannot be loaded is
    // thus reported once, with the loader's message, rather than as a failure in each test.
    void initTestCase() { QVERIFY2(PluginHost::loadError().isEmpty(), qPrintable(PluginHost::loadError())); }

    void init()
    {
        QVERIFY(m_dir.isValid());
        // Version and status are static settings, shared by the simulated systems of the whole
        // process. Without a reset, a row of isSupported that sets build 16298 would make later
        // tests fail with UNSUPPORTED.
        SimulatedCloudFiles::setOsVersion(10, 0, 22631);
        SimulatedCloudFiles::setRtlGetVersionStatus(kStatusSuccess);
    }

    void cleanup()
    {
        // Deletes the folder and makes it again under the same path instead of using a new
        // QTemporaryDir, so rows that were built earlier still point to an existing, now empty,
        // folder.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        SimulatedCloudFiles::setOsVersion(10, 0, 22631);
        SimulatedCloudFiles::setRtlGetVersionStatus(kStatusSuccess);
    }

    // Lifecycle and dispatch -------------------------------------------------------------------

    void createsItsMessageWindowAndLetsItGo()
    {
        // No method has been called yet: the window class and the window must come from the
        // registration of the plug-in alone.
        auto host = std::make_unique<PluginHost>();
        const auto classes = host->system.registeredClasses();
        QCOMPARE(classes.size(), std::size_t(1));
        // The size of WNDCLASSEXW on a 64-bit system: two 4-byte members, an 8-byte pointer, two
        // more 4-byte members and seven 8-byte ones, so 8 + 8 + 8 + 56 = 80. Windows refuses a
        // class whose cbSize is wrong.
        QCOMPARE(classes[0].cbSize, 80u);
        QVERIFY(classes[0].className == u"KorvaneVfsMessageWindow");
        QVERIFY(classes[0].hasWindowProc);
        QVERIFY(classes[0].otherMembersZero);
        QCOMPARE(classes[0].instance, host->system.GetModuleHandleW(nullptr));
        const auto windows = host->system.createdWindows();
        QCOMPARE(windows.size(), std::size_t(1));
        QVERIFY(windows[0].className == u"KorvaneVfsMessageWindow" && windows[0].windowName.empty());
        // A message-only window is never shown and gets no broadcast messages. It serves purely to
        // bring posted messages to the thread that runs the loop.
        QCOMPARE(windows[0].parent, messageOnlyParent());
        QVERIFY(windows[0].exStyle == 0 && windows[0].style == 0 && windows[0].width == 0 && !windows[0].param);
        QCOMPARE(host->system.windows().windowCount(), std::size_t(1));

        VERIFY_SUCCESS(host->call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        // Destroys the plug-in but not the simulated system, which belongs to the host, so the
        // journal can still be read afterwards.
        host->unload();
        QCOMPARE(host->system.countCalls("CfDisconnectSyncRoot"), 1);
        QCOMPARE(host->system.windows().windowCount(), std::size_t(0));
        // The sync root stays registered with the system.
        QVERIFY(host->system.isRegistered(path(m_dir)));
        // Only the connection ends with the plug-in. Registration and connection are separate
        // states, and the second goes without the first.
        QVERIFY(!host->system.connectionKeyOf(path(m_dir)));
    }

    // A host without the Cloud Files platform lends none (or only part of one): the plug-in must
    // then refuse everything rather than act on the real disk.
    void withoutAPlatformNothingIsTouched_data()
    {
        QTest::addColumn<PluginHost::Lending>("lending");
        QTest::newRow("nothing lent") << PluginHost::Lending::Nothing;
        QTest::newRow("Cloud Files missing") << PluginHost::Lending::Win32Only;
    }

    void withoutAPlatformNothingIsTouched()
    {
        QFETCH(PluginHost::Lending, lending);
        PluginHost host(lending);
        // Here the missing platform gives a plain false and not an error, so an application can
        // ask on any host before it tries anything else.
        const MethodReply supported = host.call("isSupported");
        QCOMPARE(static_cast<int>(supported.kind), static_cast<int>(MethodReply::Kind::Success));
        QVERIFY(supported.value == EncodableValue(false));

        // This folder does not exist. A successful registration would create it, as
        // registersAndConnectsTheSyncRoot shows, so its absence afterwards proves that the refusal
        // came before any work on the disk.
        const std::string root = path(m_dir, "root");
        VERIFY_ERROR(host.call("registerSyncRoot", EncodableMap { { "rootPath", root } }), "UNSUPPORTED", kUnsupported);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(root)));

        const std::string file = path(m_dir, "notes.txt");
        // Dehydrating an ordinary file gives up its content, as
        // dehydrateConvertsOrdinaryFilesFirst shows with a file that then reads as zeros. The text
        // must therefore survive the refused call unchanged.
        const QByteArray content("local text that only this disk holds");
        writeFile(file, content);
        VERIFY_ERROR(host.call("dehydrate", EncodableMap { { "path", file } }), "UNSUPPORTED", kUnsupported);
        QCOMPARE(readFile(file), content);

        // One map carries well-formed arguments for the five methods below. With nothing wrong in
        // them, UNSUPPORTED can only come from the missing platform and cannot hide an
        // INVALID_ARGUMENT.
        const EncodableMap anyArguments { { "rootPath", root }, { "path", file }, { "size", std::int64_t(4096) },
            { "fileId", "id-1" }, { "requestId", std::int64_t(1) }, { "bytes", pattern(4096, 0) } };
        for (const char* method :
            { "unregisterSyncRoot", "setPlaceholder", "notifyHydrated", "transferData", "failFetch" })
            VERIFY_ERROR(host.call(method, anyArguments), "UNSUPPORTED", kUnsupported);
        // Names are still told apart without a platform: an unknown one is not implemented rather
        // than unsupported.
        QCOMPARE(static_cast<int>(host.call("IsSupported").kind), static_cast<int>(MethodReply::Kind::NotImplemented));
        QCOMPARE(readFile(file), content);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(root)));

        // Whatever part was lent, the plug-in called nothing on it, not even to make its window.
        host.unload();
        // Read after unload, so that calls made by the plug-in's destructor would show up as well.
        QVERIFY(host.system.calls().empty());
    }

    void isSupported_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("ntdll");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("supported");
        // This row and the next mark the exact limit: 16299 is accepted and 16298, one less, is
        // refused.
        QTest::newRow("Windows 10 build 16299") << 10 << 16299 << true << true << 0 << true;
        QTest::newRow("Windows 10 build 16298") << 10 << 16298 << true << true << 0 << false;
        QTest::newRow("Windows 11") << 10 << 22631 << true << true << 0 << true;
        // Build 100 is far below 16299 and still passes, because the build number counts only when
        // the major version is exactly 10.
        QTest::newRow("major above 10") << 11 << 100 << true << true << 0 << true;
        QTest::newRow("Windows 8.1") << 6 << 9600 << true << true << 0 << false;
        // In this row and the two below, the version itself would do, but it cannot be read. An
        // unreadable version must count as unsupported, not as good enough.
        QTest::newRow("no ntdll") << 10 << 22631 << false << true << 0 << false;
        QTest::newRow("no RtlGetVersion") << 10 << 22631 << true << false << 0 << false;
        QTest::newRow("RtlGetVersion fails") << 10 << 22631 << true << true << int(kStatusInvalidParameter) << false;
    }

    void isSupported()
    {
        QFETCH(int, major);
        QFETCH(int, build);
        QFETCH(bool, ntdll);
        QFETCH(bool, exported);
        QFETCH(int, status);
        QFETCH(bool, supported);
        PluginHost host;
        // Set after the host was made, while the version was still 10.0.22631. The plug-in must
        // therefore look up the version when it is asked; a value remembered from its creation
        // would give the wrong answer in the refused rows.
        SimulatedCloudFiles::setOsVersion(static_cast<std::uint32_t>(major), 0, static_cast<std::uint32_t>(build));
        SimulatedCloudFiles::setRtlGetVersionStatus(status);
        host.system.setNtdllAvailable(ntdll);
        host.system.setRtlGetVersionExported(exported);
        const MethodReply reply = host.call("isSupported");
        QCOMPARE(static_cast<int>(reply.kind), static_cast<int>(MethodReply::Kind::Success));
        QVERIFY(reply.value == EncodableValue(supported));

        // The same check guards registration and dehydration.
        const MethodReply registration = host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } });
        // The file "x" does not exist. On a supported system the call passes the version check and
        // ends in OPEN_FAILED, which tells the two refusals apart.
        const MethodReply dehydration = host.call("dehydrate", EncodableMap { { "path", path(m_dir, "x") } });
        if (supported) {
            QCOMPARE(static_cast<int>(registration.kind), static_cast<int>(MethodReply::Kind::Success));
            QCOMPARE(dehydration.errorCode, std::string("OPEN_FAILED"));
        } else {
            VERIFY_ERROR(registration, "UNSUPPORTED", kUnsupported);
            VERIFY_ERROR(dehydration, "UNSUPPORTED", kUnsupported);
            // The refusal has to come before the system is asked to register anything.
            QCOMPARE(host.system.countCalls("CfRegisterSyncRoot"), 0);
        }
    }

    void unknownMethodsAreNotImplemented_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("unknown") << "unknownMethod";
        // Method names are matched with their case, so this is not taken for isSupported.
        QTest::newRow("capital I") << "IsSupported";
        QTest::newRow("empty") << "";
        // This name is used in the other direction, from the plug-in to the application. Sent to
        // the plug-in, it is as unknown as a made-up one.
        QTest::newRow("the plug-in's own call") << "onFetchData";
    }

    void unknownMethodsAreNotImplemented()
    {
        QFETCH(QString, method);
        PluginHost host;
        QCOMPARE(static_cast<int>(host.call(method.toStdString()).kind),
            static_cast<int>(MethodReply::Kind::NotImplemented));
    }

    void argumentsThatAreNotAMapReadAsAbsent_data()
    {
        QTest::addColumn<EncodableValue>("arguments");
        // The list holds a key followed by its value, but it must not be read as a pair.
        QTest::newRow("list") << EncodableValue(EncodableList { "rootPath", path(m_dir) });
        QTest::newRow("null") << EncodableValue();
        QTest::newRow("string") << EncodableValue(path(m_dir));
        // The key is right and the value is an integer. The plug-in does not convert it, and the
        // caller gets the same answer as for a missing key.
        QTest::newRow("wrong kind of value") << EncodableValue(EncodableMap { { "rootPath", std::int32_t(1) } });
    }

    void argumentsThatAreNotAMapReadAsAbsent()
    {
        QFETCH(EncodableValue, arguments);
        PluginHost host;
        VERIFY_ERROR(host.call("registerSyncRoot", arguments), "INVALID_ARGUMENT", "rootPath est obligatoire.");
    }

    // Sync root ----------------------------------------------------------------------------------

    void registersAndConnectsTheSyncRoot()
    {
        PluginHost host;
        // The folder is not there yet, so the check that follows the call proves that the plug-in
        // creates it.
        const std::string root = path(m_dir, "Korvane Drive");
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", root } }));
        QVERIFY(QFileInfo(QString::fromStdString(root)).isDir());

        const auto registrations = host.system.registrations();
        QCOMPARE(registrations.size(), std::size_t(1));
        const auto& registration = registrations[0];
        QCOMPARE(registration.path, root);
        // The 64-bit size of CF_SYNC_REGISTRATION. Its last member, the 16-byte provider id, ends
        // at byte 68, and the 8-byte alignment of the pointers rounds that up to 72.
        QCOMPARE(registration.structSize, 72u);
        QVERIFY(registration.providerName == u"Korvane" && registration.providerVersion == u"1.0");
        QVERIFY(registration.syncRootIdentityNull && registration.syncRootIdentityLength == 0);
        QVERIFY(registration.fileIdentityNull && registration.fileIdentityLength == 0);
        QVERIFY(registration.providerId == Guid {});
        // The update flag allows a root that is already registered to be registered again with new
        // settings, which is what happens further down.
        QCOMPARE(registration.flags, kCfRegisterFlagUpdate);
        // Six 4-byte parts: the size itself, hydration and population with two 16-bit halves each,
        // then in-sync, hard link and placeholder management.
        QCOMPARE(registration.policies.structSize, 24u);
        // Partial hydration means the system asks for the ranges it needs, which is why an
        // announced fetch carries an offset and a length.
        QCOMPARE(registration.policies.hydration.primary, kCfHydrationPolicyPartial);
        QCOMPARE(registration.policies.hydration.modifier, std::uint16_t(0));
        QCOMPARE(registration.policies.population.primary, kCfPopulationPolicyFull);
        QCOMPARE(registration.policies.population.modifier, std::uint16_t(0));
        QCOMPARE(registration.policies.inSync, 0x00FFFFFFu);
        QVERIFY(registration.policies.hardLink == 0 && registration.policies.placeholderManagement == 0);

        const auto connects = host.system.connects();
        QCOMPARE(connects.size(), std::size_t(1));
        // CfConnectSyncRoot takes the callback table without a count. The last entry, which has no
        // callback, marks its end; without it the system would read past the table.
        QVERIFY(connects[0].callbackTypes == (std::vector<std::uint32_t> { 0, 2, 0xFFFFFFFF }));
        QVERIFY(connects[0].callbackPresent == (std::vector<bool> { true, true, false }));
        QCOMPARE(connects[0].flags, 6u);
        // The connection carries no pointer to the plug-in, so a callback has to find the plug-in
        // by other means. callbacksFindNoPluginOnceItIsGone tests the moment at which it goes
        // away.
        QVERIFY(!connects[0].context);
        QVERIFY(host.system.connectionKeyOf(root));

        // An existing folder is fine, and registering again releases the earlier connection first.
        const std::int64_t firstKey = *host.system.connectionKeyOf(root);
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", root } }));
        QCOMPARE(host.system.countCalls("CfDisconnectSyncRoot"), 1);
        // A new key proves that the root was really connected again and that the old connection
        // was not simply kept.
        QVERIFY(*host.system.connectionKeyOf(root) != firstKey);

        const std::string other = path(m_dir, "Other");
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", other } }));
        // A plug-in holds one connection at a time, so connecting a second folder lets go of the
        // first.
        QVERIFY(!host.system.connectionKeyOf(root));
        QVERIFY(host.system.connectionKeyOf(other));
    }

    void registrationFailures()
    {
        PluginHost host;
        // A scripted result serves one call. The next registerSyncRoot below gets past
        // CfRegisterSyncRoot and fails one step later.
        host.system.scriptResult("CfRegisterSyncRoot", static_cast<HResult>(0x80070005));
        VERIFY_ERROR(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }), "REGISTER_FAILED",
            "CfRegisterSyncRoot a echoue : HRESULT 0x80070005 - Access is denied.");

        host.system.scriptResult("CfConnectSyncRoot", static_cast<HResult>(0x8007017A));
        VERIFY_ERROR(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }), "CONNECT_FAILED",
            "CfConnectSyncRoot a echoue : HRESULT 0x8007017a - The cloud sync root is already connected with another "
            "cloud sync provider.");
        // A failed connect leaves the root unregistered, so the next attempt starts from scratch.
        QCOMPARE(host.system.countCalls("CfUnregisterSyncRoot"), 1);
        QVERIFY(!host.system.isRegistered(path(m_dir)));
        // Nothing was stored: unregistering without a path has nothing to do.
        VERIFY_SUCCESS(host.call("unregisterSyncRoot"));
        // Still the one call made to undo the failed connect, so the request without a path did
        // not reach the system.
        QCOMPARE(host.system.countCalls("CfUnregisterSyncRoot"), 1);

        // The explicit length of 8 keeps the NUL and the "b" after it in the string; without it
        // the path would end at "/tmp/a" and be valid. A path with a NUL inside would be cut short
        // by functions that take terminated strings.
        VERIFY_ERROR(host.call("registerSyncRoot", EncodableMap { { "rootPath", std::string("/tmp/a\0b", 8) } }),
            "INVALID_ARGUMENT", "rootPath n'est pas un chemin valide.");
        // One for each of the two attempts above. The invalid path was refused before a third
        // folder could be made.
        QCOMPARE(host.system.countCalls("CreateDirectoryW"), 2);
    }

    void unregistersTheStoredOrTheGivenRoot()
    {
        PluginHost host;
        const std::string root = path(m_dir);
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", root } }));
        VERIFY_SUCCESS(host.call("unregisterSyncRoot"));
        QVERIFY(!host.system.isRegistered(root));
        QCOMPARE(host.system.countCalls("CfDisconnectSyncRoot"), 1);
        // Nothing stored, nothing connected: success without a system call.
        VERIFY_SUCCESS(host.call("unregisterSyncRoot"));
        QCOMPARE(host.system.countCalls("CfUnregisterSyncRoot"), 1);
        QCOMPARE(host.system.countCalls("CfDisconnectSyncRoot"), 1);

        // An explicit path wins over the stored one, and the stored one is forgotten all the same.
        const std::string other = path(m_dir, "other");
        // After these two registrations both folders are registered with the system, but the
        // plug-in has stored the second one, root. Naming the other folder next shows which of the
        // two wins.
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", other } }));
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", root } }));
        VERIFY_SUCCESS(host.call("unregisterSyncRoot", EncodableMap { { "rootPath", other } }));
        QVERIFY(!host.system.isRegistered(other));
        QVERIFY(host.system.isRegistered(root));
        VERIFY_SUCCESS(host.call("unregisterSyncRoot"));
        // The call before this had neither a path nor a stored root, so it succeeded without doing
        // anything, and root is still registered.
        QVERIFY(host.system.isRegistered(root));

        // A failure keeps the stored path, so a later call can retry it.
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", root } }));
        host.system.scriptResult("CfUnregisterSyncRoot", static_cast<HResult>(0x80070005));
        VERIFY_ERROR(host.call("unregisterSyncRoot"), "UNREGISTER_FAILED",
            "CfUnregisterSyncRoot a echoue : HRESULT 0x80070005 - Access is denied.");
        // The connection is released before the system is asked to unregister. A failure therefore
        // leaves the root registered but disconnected.
        QVERIFY(!host.system.connectionKeyOf(root));
        VERIFY_SUCCESS(host.call("unregisterSyncRoot"));
        QVERIFY(!host.system.isRegistered(root));
        // Checked after a failed call as well as successful ones: memory obtained from the system,
        // on the error path too, must have been given back.
        QCOMPARE(host.system.outstandingAllocations(), std::size_t(0));
    }

    // Placeholders -------------------------------------------------------------------------------

    void createsPlaceholdersOnDisk()
    {
        PluginHost host;
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        // The parent folder has to exist, because setPlaceholder does not create it; the "missing
        // folder" row of placeholderFailures shows the refusal.
        QVERIFY(QDir(m_dir.path()).mkpath("sub"));
        // Split at the last separator of either kind.
        const std::string mixed = path(m_dir) + "/sub\\rapport \xc3\xa9t\xc3\xa9.pdf";
        // The last separator is the backslash, so the path splits into the folder ending in "/sub"
        // and the name "rapport été.pdf". The bytes c3 a9 are the UTF-8 form of "é" and must reach
        // the system as a single UTF-16 unit.
        VERIFY_SUCCESS(host.call("setPlaceholder", placeholderArguments(mixed, 12345, "file-42")));
        const std::string onDisk = path(m_dir, QStringLiteral("sub/rapport été.pdf"));
        QCOMPARE(QFileInfo(QString::fromStdString(onDisk)).size(), qint64(12345));

        const auto creates = host.system.placeholderCreates();
        QCOMPARE(creates.size(), std::size_t(1));
        QCOMPARE(creates[0].baseDirectory, path(m_dir, "sub"));
        QVERIFY(creates[0].name == u"rapport été.pdf");
        QCOMPARE(creates[0].metadata.fileAttributes, kFileAttributeNormal);
        QCOMPARE(creates[0].metadata.fileSize, std::int64_t(12345));
        // The arguments carry no times, so zeros are passed on.
        QVERIFY(creates[0].metadata.creationTime == 0 && creates[0].metadata.lastWriteTime == 0);
        QVERIFY(creates[0].identity == utf16Identity(u"file-42"));
        // Because of this flag the new placeholder is in sync at once, without a call to
        // notifyHydrated.
        QCOMPARE(creates[0].flags, kCfPlaceholderCreateFlagMarkInSync);
        QCOMPARE(creates[0].createFlags, kCfCreateFlagNone);
        QCOMPARE(creates[0].count, 1u);
        const auto state = host.system.placeholder(onDisk);
        QVERIFY(state && state->inSync && state->size == 12345);
        QVERIFY(state->identity == utf16Identity(u"file-42"));
        // The file shows its full size of 12345 bytes on disk although none of its data is present
        // yet.
        QCOMPARE(state->hydrated.total(), std::int64_t(0));

        // No identity when "fileId" is empty or absent.
        VERIFY_SUCCESS(host.call("setPlaceholder", EncodableMap { { "path", path(m_dir, "anonymous") } }));
        // Without a fileId the pointer is null; it does not lead to an empty string with its NUL.
        // "file-42", by contrast, has 7 units and a NUL, 16 bytes in all.
        QVERIFY(host.system.placeholderCreates().back().identityNull);
        QVERIFY(host.system.placeholder(path(m_dir, "anonymous"))->identity.empty());
    }

    void placeholderSizeReadsEitherIntegerWidth_data()
    {
        QTest::addColumn<EncodableValue>("size");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("int32") << EncodableValue(std::int32_t(4097)) << qint64(4097);
        // 2^33 is 8589934592 and needs more than 32 bits. Cut to 32 bits it would be 0, so a lost
        // upper half would show as an empty file.
        QTest::newRow("int64") << EncodableValue(std::int64_t(1) << 33) << (qint64(1) << 33);
        // A number written as text is not parsed; it counts as absent, and an absent size means 0.
        QTest::newRow("string") << EncodableValue("4097") << qint64(0);
        QTest::newRow("absent") << EncodableValue() << qint64(0);
    }

    void placeholderSizeReadsEitherIntegerWidth()
    {
        QFETCH(EncodableValue, size);
        QFETCH(qint64, expected);
        PluginHost host;
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        EncodableMap arguments { { "path", path(m_dir, "f") } };
        // A null in the row stands for leaving the key out altogether.
        if (!size.isNull())
            arguments.emplace("size", size);
        VERIFY_SUCCESS(host.call("setPlaceholder", arguments));
        QCOMPARE(host.system.placeholder(path(m_dir, "f"))->size, expected);
        QCOMPARE(QFileInfo(m_dir.filePath("f")).size(), expected);
    }

    void placeholderFailures_data()
    {
        // Paths are held as bytes and not as QString, since a conversion would replace the
        // malformed UTF-8 of one row before the plug-in could see it.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QByteArray root = path(m_dir).c_str();
        QTest::newRow("empty path") << QByteArray() << qint64(1) << "INVALID_ARGUMENT"
                                    << "path est obligatoire.";
        QTest::newRow("bare name") << QByteArray("f.txt") << qint64(1) << "INVALID_ARGUMENT" << kAbsolutePath;
        // The last separator ends the path, so the name is empty.
        QTest::newRow("trailing separator") << root + "/" << qint64(1) << "INVALID_ARGUMENT" << kAbsolutePath;
        QTest::newRow("dot-dot name") << root + "/.." << qint64(1) << "INVALID_ARGUMENT" << kAbsolutePath;
        // The only separator is the first character, which leaves no parent folder in front of it.
        QTest::newRow("no parent") << QByteArray("\\f.txt") << qint64(1) << "INVALID_ARGUMENT" << kAbsolutePath;
        QTest::newRow("negative size") << root + "/f" << qint64(-1) << "INVALID_ARGUMENT"
                                       << "size doit etre positif ou nul.";
        // The length of 5 keeps the NUL and the "/b" behind it in the path.
        QTest::newRow("NUL in path") << root + QByteArray("/a\0/b", 5) << qint64(1) << "INVALID_ARGUMENT"
                                     << "path n'est pas un chemin valide.";
        // The bytes ff and fe never occur in UTF-8, so the path has no UTF-16 form to hand to the
        // system.
        QTest::newRow("malformed UTF-8") << root + "/\xff\xfe" << qint64(1) << "INVALID_ARGUMENT"
                                         << "path n'est pas un chemin valide.";
        // From here on the paths are well formed. The plug-in passes them to the system, and the
        // refusal comes from there, hence the other error code.
        QTest::newRow("outside the sync root") << QByteArray("/tmp/f") << qint64(1) << "PLACEHOLDER_FAILED"
                                               << "CfCreatePlaceholders a echoue : HRESULT 0x80070185 - The operation "
                                                  "is only supported on files under a cloud sync root.";
        QTest::newRow("missing folder") << root + "/missing/f" << qint64(1) << "PLACEHOLDER_FAILED"
                                        << "CfCreatePlaceholders a echoue : HRESULT 0x80070003 - The system cannot "
                                           "find the path specified.";
        // This failure has a text of its own and is not reported as a failed CfCreatePlaceholders
        // like the two rows above.
        QTest::newRow("existing file") << root + "/existing" << qint64(1) << "PLACEHOLDER_FAILED"
                                       << "Creation du fichier fantome refusee : HRESULT 0x800700b7 - Cannot create a "
                                          "file when that file already exists.";
    }

    void placeholderFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, size);
        QFETCH(QString, code);
        QFETCH(QString, message);
        PluginHost host;
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        writeFile(path(m_dir, "existing"), "x");
        const int createsBefore = host.system.countCalls("CfCreatePlaceholders");
        VERIFY_ERROR(host.call("setPlaceholder", placeholderArguments(file.toStdString(), size)), code.toStdString(),
            message.toStdString());
        // Argument errors have to be found before the system is called; the remaining rows do need
        // that call.
        if (code == "INVALID_ARGUMENT")
            QCOMPARE(host.system.countCalls("CfCreatePlaceholders"), createsBefore);
        QCOMPARE(host.system.outstandingAllocations(), std::size_t(0));
    }

    void notifyHydratedMarksInSync()
    {
        PluginHost host;
        prepare(host, 100);
        const std::string file = path(m_dir, "f.bin");
        {
            // The system's own view changes: the file is no longer in sync.
            std::u16string wide = QString::fromStdString(file).toStdU16String();
            // Plays another program that touches the file by calling the simulated system
            // directly, past the plug-in.
            Handle handle = host.system.CreateFileW(wide.c_str(), 0, 0, nullptr, kOpenExisting, 0, nullptr);
            QCOMPARE(host.system.CfSetInSyncState(handle, kCfInSyncStateNotInSync, 0, nullptr), kSOk);
            // Closed here, so that the count of open handles below concerns the plug-in alone.
            host.system.CloseHandle(handle);
        }
        QVERIFY(!host.system.placeholder(file)->inSync);
        VERIFY_SUCCESS(host.call("notifyHydrated", EncodableMap { { "path", file } }));
        QVERIFY(host.system.placeholder(file)->inSync);
        // The test opened the same file itself a moment ago; the last entry is the one made by
        // notifyHydrated.
        const auto open = host.system.createFiles().back();
        QCOMPARE(open.path, file);
        QCOMPARE(open.access, kFileWriteAttributes);
        // Sharing reading, writing and deletion keeps this open from clashing with a program that
        // already uses the file.
        QCOMPARE(open.share, kFileShareRead | kFileShareWrite | kFileShareDelete);
        QVERIFY(open.securityNull && open.templateNull);
        QCOMPARE(open.disposition, kOpenExisting);
        // With this flag CreateFileW can open folders too, not just files.
        QCOMPARE(open.flags, kFileFlagBackupSemantics);
        QCOMPARE(host.system.openHandles(), std::size_t(0));

        VERIFY_ERROR(host.call("notifyHydrated"), "INVALID_ARGUMENT", "path est obligatoire.");
        VERIFY_ERROR(host.call("notifyHydrated", EncodableMap { { "path", path(m_dir, "missing") } }), "OPEN_FAILED",
            "Ouverture du fichier impossible : HRESULT 0x80070002 - The system cannot find the file specified.");
        writeFile(path(m_dir, "plain"), "data");
        // The file opens, but it is not a placeholder, so the failure comes one step later than
        // for a missing file. The handle is open by then and must still be closed.
        VERIFY_ERROR(host.call("notifyHydrated", EncodableMap { { "path", path(m_dir, "plain") } }), "UPDATE_FAILED",
            "CfSetInSyncState a echoue : HRESULT 0x80070178 - The file is not a cloud file.");
        QCOMPARE(host.system.openHandles(), std::size_t(0));
        // A code the system has no text for is given alone.
        host.system.scriptResult("CreateFileW", 0xDEAD);
        // The Win32 error 0xDEAD becomes the HRESULT 0x80070000 | 0xDEAD = 0x8007dead, just as
        // error 2 gave 0x80070002 above. The " - " before the system's text is left out along with
        // the text.
        VERIFY_ERROR(host.call("notifyHydrated", EncodableMap { { "path", file } }), "OPEN_FAILED",
            "Ouverture du fichier impossible : HRESULT 0x8007dead");
        QCOMPARE(host.system.outstandingAllocations(), std::size_t(0));
    }

    void dehydrateFreesPlaceholderData()
    {
        PluginHost host;
        prepare(host, 5000);
        const std::string file = path(m_dir, "f.bin");
        // The range of 5000 bytes is no multiple of 4096, but it ends where the file ends, so it
        // may be transferred in one piece.
        host.system.requestFetch(file, 0, 5000);
        host.pump();
        VERIFY_SUCCESS(host.call("transferData",
            EncodableMap { { "requestId", requestIdOf(host.fetches.at(0)) }, { "bytes", pattern(5000, 1) } }));
        QCOMPARE(host.system.placeholder(file)->hydrated.total(), std::int64_t(5000));

        VERIFY_SUCCESS(host.call("dehydrate", EncodableMap { { "path", file } }));
        QCOMPARE(host.system.placeholder(file)->hydrated.total(), std::int64_t(0));
        // The length stays at 5000. In the simulation, data that was freed reads as zeros.
        QCOMPARE(readFile(file), QByteArray(5000, '\0'));
        // The file was a placeholder already, so the conversion step has to be skipped.
        QCOMPARE(host.system.countCalls("CfConvertToPlaceholder"), 0);
        QCOMPARE(host.system.openHandles(), std::size_t(0));
    }

    void dehydrateConvertsOrdinaryFilesFirst()
    {
        PluginHost host;
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        const std::string file = path(m_dir, "notes.txt");
        writeFile(file, "local text");
        VERIFY_SUCCESS(host.call("dehydrate", EncodableMap { { "path", file } }));
        const auto state = host.system.placeholder(file);
        QVERIFY(state && state->inSync);
        // No fileId is known for a file that was not created by setPlaceholder, so the conversion
        // uses its name as the identity.
        QVERIFY(state->identity == utf16Identity(u"notes.txt"));
        QCOMPARE(state->hydrated.total(), std::int64_t(0));
        // "local text" has 10 bytes; the same number of zeros remains.
        QCOMPARE(readFile(file), QByteArray(10, '\0'));

        // Outside any sync root the conversion is refused, with a hint.
        QTemporaryDir elsewhere;
        const std::string outside = path(elsewhere, "notes.txt");
        writeFile(outside, "x");
        VERIFY_ERROR(host.call("dehydrate", EncodableMap { { "path", outside } }), "CONVERT_FAILED",
            "CfConvertToPlaceholder a echoue : HRESULT 0x80070185 - The operation is only supported on files under a "
            "cloud sync root.. Le fichier est-il bien sous une racine de synchronisation enregistree ?");
        // The conversion comes before the data is freed, so when it is refused the file keeps its
        // content.
        QCOMPARE(readFile(outside), QByteArray("x"));
        QCOMPARE(host.system.openHandles(), std::size_t(0));
    }

    void dehydrateFailures_data()
    {
        QTest::addColumn<QString>("scriptedFunction");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The three rows follow the order in which dehydrate calls the system. They share one
        // HRESULT, so the code and the function named in the message alone show which step failed.
        QTest::newRow("open") << "CfOpenFileWithOplock"
                              << "OPEN_FAILED"
                              << "CfOpenFileWithOplock a echoue : HRESULT 0x80070020 - The process cannot access the "
                                 "file because it is being used by another process.";
        QTest::newRow("state") << "CfGetPlaceholderInfo"
                               << "STATE_FAILED"
                               << "CfGetPlaceholderInfo a echoue : HRESULT 0x80070020 - The process cannot access the "
                                  "file because it is being used by another process.";
        QTest::newRow("dehydrate")
            << "CfDehydratePlaceholder"
            << "DEHYDRATE_FAILED"
            << "CfDehydratePlaceholder a echoue : HRESULT 0x80070020 - The process cannot access "
               "the file because it is being used by another process.";
    }

    void dehydrateFailures()
    {
        QFETCH(QString, scriptedFunction);
        QFETCH(QString, code);
        QFETCH(QString, message);
        PluginHost host;
        prepare(host, 10);
        host.system.scriptResult(scriptedFunction.toStdString(), static_cast<HResult>(0x80070020));
        VERIFY_ERROR(host.call("dehydrate", EncodableMap { { "path", path(m_dir, "f.bin") } }), code.toStdString(),
            message.toStdString());
        // In the last two rows the file was already open when the failure came, so the handle has
        // to be closed on the error paths too.
        QCOMPARE(host.system.openHandles(), std::size_t(0));
        VERIFY_ERROR(host.call("dehydrate"), "INVALID_ARGUMENT", "path est obligatoire.");
    }

    void dehydrateAcceptsAnIdentityTooLongForTheBuffer()
    {
        PluginHost host;
        VERIFY_SUCCESS(host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        // 200 characters and the NUL make 201 units, an identity of 402 bytes.
        VERIFY_SUCCESS(host.call("setPlaceholder", placeholderArguments(path(m_dir, "f"), 10, std::string(200, 'i'))));
        VERIFY_SUCCESS(host.call("dehydrate", EncodableMap { { "path", path(m_dir, "f") } }));
        QCOMPARE(host.system.countCalls("CfDehydratePlaceholder"), 1);
        // An identity that does not fit must still be taken as the sign of a placeholder. If the
        // plug-in took it for an ordinary file, it would try to convert it.
        QCOMPARE(host.system.countCalls("CfConvertToPlaceholder"), 0);
    }

    // Fetch pipeline -----------------------------------------------------------------------------

    void announcesRequestsInArrivalOrder()
    {
        PluginHost host;
        prepare(host, 20000);
        const std::string file = path(m_dir, "f.bin");
        const std::int64_t first = host.system.requestFetch(file, 0, 4096);
        const std::int64_t second = host.system.requestFetch(file, 8192, 4096);
        QVERIFY(first && second);
        // The requests are queued already, but nothing is announced until the platform thread
        // handles the posted messages.
        QVERIFY(host.fetches.empty());
        QCOMPARE(host.pump(), 2);
        QCOMPARE(host.fetches.size(), std::size_t(2));
        const EncodableMap expectedFirst { { "requestId", std::int64_t(1) }, { "path", file },
            { "offset", std::int64_t(0) }, { "length", std::int64_t(4096) } };
        QVERIFY(host.fetches[0] == expectedFirst);
        QVERIFY(host.fetches[1].at("requestId") == EncodableValue(std::int64_t(2)));
        QVERIFY(host.fetches[1].at("offset") == EncodableValue(std::int64_t(8192)));

        // The first two requests waited together for one pump; these two are pumped one at a time.
        // The numbering carries on in both cases, although nothing has been answered yet.
        host.system.requestFetch(file, 4096, 4096);
        host.pump();
        host.system.requestFetch(file, 12288, 4096);
        host.pump();
        QCOMPARE(host.fetches.size(), std::size_t(4));
        QCOMPARE(requestIdOf(host.fetches[2]), std::int64_t(3));
        QCOMPARE(requestIdOf(host.fetches[3]), std::int64_t(4));

        // A new plug-in object starts again at 1.
        host.unload();
        PluginHost second_host;
        VERIFY_SUCCESS(second_host.call("registerSyncRoot", EncodableMap { { "rootPath", path(m_dir) } }));
        second_host.system.requestFetch(file, 0, 4096);
        second_host.pump();
        // Ids count per plug-in object. An id kept from before an unload may therefore name a
        // different request afterwards.
        QCOMPARE(requestIdOf(second_host.fetches.at(0)), std::int64_t(1));
    }

    void transfersDataToTheSystem_data()
    {
        QTest::addColumn<qint64>("requiredOffset");
        QTest::addColumn<qint64>("requiredLength");
        QTest::addColumn<EncodableValue>("offset");
        QTest::addColumn<bool>("int32Id");
        // A null offset means the argument is left out, and the plug-in then has to use the offset
        // of the announced request.
        QTest::newRow("whole file") << qint64(0) << qint64(10000) << EncodableValue() << false;
        // 8192 + 1808 = 10000 is the end of the file, which is why a length that is no multiple of
        // 4096 is accepted.
        QTest::newRow("last fragment, id as int32") << qint64(8192) << qint64(1808) << EncodableValue() << true;
        QTest::newRow("explicit int64 offset")
            << qint64(4096) << qint64(4096) << EncodableValue(std::int64_t(4096)) << false;
        QTest::newRow("explicit int32 offset")
            << qint64(4096) << qint64(4096) << EncodableValue(std::int32_t(4096)) << false;
    }

    void transfersDataToTheSystem()
    {
        QFETCH(qint64, requiredOffset);
        QFETCH(qint64, requiredLength);
        QFETCH(EncodableValue, offset);
        QFETCH(bool, int32Id);
        PluginHost host;
        prepare(host, 10000);
        const std::string file = path(m_dir, "f.bin");
        const std::int64_t transferKey = host.system.requestFetch(file, requiredOffset, requiredLength);
        host.pump();
        const std::int64_t id = requestIdOf(host.fetches.at(0));
        const auto bytes = pattern(static_cast<std::size_t>(requiredLength), 3);
        EncodableMap arguments { { "bytes", bytes } };
        // An integer may arrive in either width, so the plug-in must find the request by value
        // whichever one is used.
        arguments.emplace("requestId", int32Id ? EncodableValue(static_cast<std::int32_t>(id)) : EncodableValue(id));
        if (!offset.isNull())
            arguments.emplace("offset", offset);
        VERIFY_SUCCESS(host.call("transferData", arguments));

        const auto executes = host.system.executes();
        QCOMPARE(executes.size(), std::size_t(1));
        const auto& execute = executes[0];
        // The 64-bit size of CF_OPERATION_INFO: two 4-byte members and five of 8 bytes, 8 + 40 =
        // 48.
        QCOMPARE(execute.info.structSize, 48u);
        QCOMPARE(execute.info.type, kCfOperationTypeTransferData);
        QCOMPARE(execute.info.connectionKey, *host.system.connectionKeyOf(path(m_dir)));
        QCOMPARE(execute.info.transferKey, transferKey);
        QVERIFY(!execute.info.correlationVector && !execute.info.syncStatus && execute.info.requestKey == 0);
        // Counts just the part used for a data transfer: the size with its padding takes 8 bytes,
        // flags and status 8, and buffer, offset and length 24.
        QCOMPARE(execute.paramSize, 40u);
        QVERIFY(execute.transferFlags == 0 && execute.completionStatus == 0);
        // In the "last fragment" row no offset was sent, so 8192 can only come from the stored
        // request.
        QCOMPARE(execute.offset, std::int64_t(requiredOffset));
        QCOMPARE(execute.length, std::int64_t(requiredLength));
        QVERIFY(execute.bytes == bytes);
        QCOMPARE(host.system.fetchRequest(transferKey)->status, Status::Completed);
        const QByteArray written = readFile(file).mid(requiredOffset, requiredLength);
        QVERIFY(
            written == QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));

        // Answered: the id is gone, and a second answer succeeds and reaches nothing.
        VERIFY_NO_OP(host.call("transferData", arguments));
        VERIFY_NO_OP(host.call("failFetch", EncodableMap { { "requestId", id } }));
        QCOMPARE(host.system.executes().size(), std::size_t(1));
    }

    void misalignedTransferFailsTheWholeRange()
    {
        PluginHost host;
        prepare(host, 10000);
        const std::int64_t transferKey = host.system.requestFetch(path(m_dir, "f.bin"), 0, 10000);
        host.pump();
        const std::int64_t id = requestIdOf(host.fetches.at(0));
        // 100 bytes from offset 0 are neither a multiple of 4096 nor the end of the 10000-byte
        // file, so the system refuses them.
        VERIFY_ERROR(host.call("transferData", EncodableMap { { "requestId", id }, { "bytes", pattern(100, 0) } }),
            "TRANSFER_FAILED",
            std::string("CfExecute(TRANSFER_DATA) a echoue : HRESULT 0x8007017c - The cloud operation is invalid.")
                + kAlignmentHint);
        const auto executes = host.system.executes();
        QCOMPARE(executes.size(), std::size_t(2));
        // After the refusal the plug-in makes a second call of its own. It completes the whole
        // requested range as failed, not just the 100 bytes, so the program reading the file gets
        // an error rather than waiting on.
        QCOMPARE(executes[1].completionStatus, kStatusCloudFileUnsuccessful);
        QVERIFY(executes[1].bufferNull);
        QCOMPARE(executes[1].offset, std::int64_t(0));
        QCOMPARE(executes[1].length, std::int64_t(10000));
        QCOMPARE(executes[1].info.transferKey, transferKey);
        QCOMPARE(host.system.fetchRequest(transferKey)->status, Status::Failed);
        // The failed attempt used up the id. Sending correct data afterwards succeeds but no
        // longer reaches the system.
        VERIFY_NO_OP(host.call("transferData", EncodableMap { { "requestId", id }, { "bytes", pattern(10000, 0) } }));
        QCOMPARE(host.system.executes().size(), std::size_t(2));
    }

    void emptyTransferGoesWithoutABuffer()
    {
        PluginHost host;
        prepare(host, 10000);
        host.system.requestFetch(path(m_dir, "f.bin"), 0, 4096);
        host.pump();
        const MethodReply reply = host.call("transferData",
            EncodableMap {
                { "requestId", requestIdOf(host.fetches.at(0)) }, { "bytes", std::vector<std::uint8_t>() } });
        QCOMPARE(reply.errorCode, std::string("TRANSFER_FAILED"));
        // Looks at the first call, the transfer itself, since a failure completion may follow it
        // as in misalignedTransferFailsTheWholeRange.
        const auto first = host.system.executes().at(0);
        QVERIFY(first.bufferNull);
        QCOMPARE(first.length, std::int64_t(0));
    }

    void malformedAnswersChangeNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<EncodableValue>("arguments");
        QTest::addColumn<QString>("message");
        const std::vector<std::uint8_t> bytes(4096, 1);
        const QString both = "requestId et bytes sont obligatoires.";
        const QString badOffset = "offset doit etre positif ou nul et offset + longueur tenir sur 64 bits.";
        QTest::newRow("no id") << "transferData" << EncodableValue(EncodableMap { { "bytes", bytes } }) << both;
        // A negative id is malformed and gives an error, whereas 0 or an id not yet assigned is
        // merely unknown and succeeds, as unknownRequestsAreNoOps shows.
        QTest::newRow("negative id") << "transferData"
                                     << EncodableValue(
                                            EncodableMap { { "requestId", std::int64_t(-5) }, { "bytes", bytes } })
                                     << both;
        QTest::newRow("id as string") << "transferData"
                                      << EncodableValue(EncodableMap { { "requestId", "1" }, { "bytes", bytes } })
                                      << both;
        QTest::newRow("no bytes") << "transferData" << EncodableValue(EncodableMap { { "requestId", std::int64_t(1) } })
                                  << both;
        QTest::newRow("bytes as a list") << "transferData"
                                         << EncodableValue(EncodableMap { { "requestId", std::int64_t(1) },
                                                { "bytes", EncodableList { std::int32_t(1) } } })
                                         << both;
        QTest::newRow("negative offset") << "transferData"
                                         << EncodableValue(EncodableMap { { "requestId", std::int64_t(1) },
                                                { "bytes", bytes }, { "offset", std::int64_t(-4096) } })
                                         << badOffset;
        // With 4096 bytes the end would lie 4096 - 100 = 3996 past the largest 64-bit value. The
        // check cannot simply add the two, because signed overflow is undefined in C++.
        QTest::newRow("overflowing offset")
            << "transferData"
            << EncodableValue(EncodableMap { { "requestId", std::int64_t(1) }, { "bytes", bytes },
                   { "offset", std::numeric_limits<std::int64_t>::max() - 100 } })
            << badOffset;
        QTest::newRow("fail without id") << "failFetch" << EncodableValue() << "requestId est obligatoire.";
        QTest::newRow("fail with negative id")
            << "failFetch" << EncodableValue(EncodableMap { { "requestId", std::int32_t(-1) } })
            << "requestId est obligatoire.";
    }

    void malformedAnswersChangeNothing()
    {
        QFETCH(QString, method);
        QFETCH(EncodableValue, arguments);
        QFETCH(QString, message);
        PluginHost host;
        prepare(host, 4096);
        host.system.requestFetch(path(m_dir, "f.bin"), 0, 4096);
        host.pump();
        // The rows were built with the fixed id 1. It must be the id of the waiting request, or a
        // row could be refused for a reason other than the one it tests.
        QCOMPARE(requestIdOf(host.fetches.at(0)), std::int64_t(1));
        VERIFY_ERROR(host.call(method.toStdString(), arguments), "INVALID_ARGUMENT", message.toStdString());
        // The plug-in must not complete the request as failed either; malformed arguments leave it
        // waiting.
        QVERIFY(host.system.executes().empty());
        // The request is still there to be answered properly.
        VERIFY_SUCCESS(host.call("transferData",
            EncodableMap { { "requestId", std::int64_t(1) }, { "bytes", std::vector<std::uint8_t>(4096, 9) } }));
    }

    // Ids never assigned (0 never is; the next one not yet) succeed and execute nothing.
    void unknownRequestsAreNoOps()
    {
        PluginHost host;
        prepare(host, 4096);
        // No fetch was requested, so 1 is the id the next one would get. The single byte would be
        // a misaligned transfer if it reached the system, yet the answer is a success.
        for (std::int64_t id : { std::int64_t(0), std::int64_t(1), std::int64_t(999) }) {
            VERIFY_NO_OP(host.call("transferData", EncodableMap { { "requestId", id }, { "bytes", pattern(1, 0) } }));
            VERIFY_NO_OP(host.call("failFetch", EncodableMap { { "requestId", id } }));
        }
        QVERIFY(host.system.executes().empty());
    }

    void failFetchCompletesTheRangeAsFailed()
    {
        PluginHost host;
        prepare(host, 10000);
        const std::int64_t transferKey = host.system.requestFetch(path(m_dir, "f.bin"), 4096, 5904);
        host.pump();
        const std::int64_t id = requestIdOf(host.fetches.at(0));
        VERIFY_SUCCESS(host.call("failFetch", EncodableMap { { "requestId", std::int32_t(id) } }));
        const auto executes = host.system.executes();
        QCOMPARE(executes.size(), std::size_t(1));
        QCOMPARE(executes[0].completionStatus, kStatusCloudFileUnsuccessful);
        QVERIFY(executes[0].bufferNull);
        // failFetch receives nothing but the id, so offset and length must come from the stored
        // request: 4096 + 5904 = 10000, up to the end of the file.
        QCOMPARE(executes[0].offset, std::int64_t(4096));
        QCOMPARE(executes[0].length, std::int64_t(5904));
        QCOMPARE(host.system.fetchRequest(transferKey)->status, Status::Failed);
        VERIFY_NO_OP(host.call("failFetch", EncodableMap { { "requestId", id } }));
        QCOMPARE(host.system.executes().size(), std::size_t(1));
    }

    // A cancel forgets the announced requests of its transfer: answering them succeeds
    // and reaches nothing, so the application is never told of an error for a request
    // the system gave up. The others, and the queue, are left as they are.
    void cancellationForgetsAnnouncedRequests()
    {
        PluginHost host;
        prepare(host, 40960);
        const std::string file = path(m_dir, "f.bin");
        const std::int64_t cancelled = host.system.requestFetch(file, 0, 4096);
        const std::int64_t kept = host.system.requestFetch(file, 4096, 4096);
        host.pump();
        // Cancelling goes by transfer key, which the application never sees; the plug-in has to
        // find the announced id, here 1, that belongs to it.
        host.system.cancelFetch(cancelled);
        VERIFY_NO_OP(
            host.call("transferData", EncodableMap { { "requestId", std::int64_t(1) }, { "bytes", pattern(4096, 0) } }));
        VERIFY_NO_OP(host.call("failFetch", EncodableMap { { "requestId", std::int64_t(1) } }));
        QVERIFY(host.system.executes().empty());
        VERIFY_SUCCESS(host.call(
            "transferData", EncodableMap { { "requestId", std::int64_t(2) }, { "bytes", pattern(4096, 0) } }));
        QCOMPARE(host.system.fetchRequest(kept)->status, Status::Completed);

        // Cancelled before the platform thread got to it: the queue is not searched, so it
        // is announced anyway, in its place.
        const std::int64_t early = host.system.requestFetch(file, 8192, 4096);
        const std::int64_t later = host.system.requestFetch(file, 12288, 4096);
        host.system.cancelFetch(early);
        host.pump();
        // Two from the first half of the test and two from this pump. The cancelled request still
        // takes its id, 3, so the later one becomes 4.
        QCOMPARE(host.fetches.size(), std::size_t(4));
        QCOMPARE(requestIdOf(host.fetches[2]), std::int64_t(3));
        QVERIFY(host.fetches[2].at("offset") == EncodableValue(std::int64_t(8192)));
        QCOMPARE(requestIdOf(host.fetches[3]), std::int64_t(4));
        QVERIFY(host.system.fetchRequest(later)->status == Status::Open);
        // Its answer goes to the system, which has closed the request.
        const std::size_t before = host.system.executes().size();
        host.call("failFetch", EncodableMap { { "requestId", std::int64_t(3) } });
        // Unlike a request cancelled after its announcement, this one is still known to the
        // plug-in, so failing it leads to a real system call.
        QCOMPARE(host.system.executes().size(), before + 1);
        QCOMPARE(host.system.executes().back().info.transferKey, early);
        // The late answer does not turn the request from cancelled into failed.
        QVERIFY(host.system.fetchRequest(early)->status == Status::Cancelled);
    }

    void withoutAWindowRequestsWaitUnannounced()
    {
        // The window is made while the plug-in is being created, so the failure has to be scripted
        // before that; after the constructor it would be too late.
        PluginHost host([](SimulatedCloudFiles& system) { system.scriptResult("CreateWindowExW", 8); });
        QCOMPARE(host.system.windows().windowCount(), std::size_t(0));
        prepare(host, 4096);
        // The callback still accepts the request and gives it a transfer key, although there is no
        // window to post to.
        QVERIFY(host.system.requestFetch(path(m_dir, "f.bin"), 0, 4096) != 0);
        QCOMPARE(host.system.countCalls("PostMessageW"), 0);
        QCOMPARE(host.pump(), 0);
        QVERIFY(host.fetches.empty());
        // Never announced: nothing to answer yet.
        VERIFY_NO_OP(host.call("failFetch", EncodableMap { { "requestId", std::int64_t(1) } }));
        QVERIFY(host.system.executes().empty());
    }

    void callbacksFindNoPluginOnceItIsGone()
    {
        auto host = std::make_unique<PluginHost>();
        prepare(*host, 4096);
        const std::string file = path(m_dir, "f.bin");
        // Hold the callback inside its post, with the plug-in still current, and destroy the
        // plug-in meanwhile: the destructor must wait for the callback to let go.
        host->system.windows().holdPosts();
        std::int64_t transferKey = 0;
        // Runs the callback on a thread of its own, so that this thread can start the destruction
        // while the callback is held.
        std::thread callback = host->system.fetchAsync(file, 0, 4096, transferKey);
        // Must come before the destroyer starts. Otherwise the plug-in could be gone before the
        // callback had found it, and nothing would overlap.
        host->system.windows().waitForHeldPost();
        std::thread destroyer([&host] { host->unload(); });
        // Waits until the destructor has got as far as disconnecting. If the post were released
        // earlier, the callback could finish before the destruction began.
        while (host->system.countCalls("CfDisconnectSyncRoot") == 0)
            std::this_thread::yield();
        // Has to come before the joins: the destructor waits for the callback and the callback
        // waits for this release, so joining first would never return.
        host->system.windows().releasePosts();
        callback.join();
        destroyer.join();
        const auto calls = host->system.calls();
        const auto posted = std::find(calls.begin(), calls.end(), "PostMessageW");
        const auto destroyed = std::find(calls.begin(), calls.end(), "DestroyWindow");
        QVERIFY(posted != calls.end() && destroyed != calls.end());
        // Both iterators point into the same copy of the journal, so their order is the order of
        // the calls. The window must outlive the post that uses it.
        QVERIFY(posted < destroyed);
        // The message went to a window that no longer exists, so the request is never announced,
        // although it was posted successfully.
        QCOMPARE(host->pump(), 0);
        QVERIFY(host->fetches.empty());
    }
};

// The class is declared in a .cpp file and has no header of its own, so the code that moc
// generates for Q_OBJECT is included below, where the class is complete.
KORVANE_TEST(CfapiBridgeProtocolTest)
#include "plugin_protocol_test.moc"
