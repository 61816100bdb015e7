/*
 * Simulates sync roots, connections, placeholders and data requests over real files on disk. A
 * root is registered, then connected, which stores the provider's callbacks; a fetch opens a
 * request and runs the fetch callback on a new thread, and the provider answers through CfExecute,
 * which writes the bytes and closes the request once its range is covered. The Cf calls other than
 * CfCloseHandle take m_mutex, are journaled, and return a scripted result, if one is queued,
 * before changing any simulated state. Callbacks run without that lock held by a waiting thread,
 * because they call back into these services.
 */
#include "simulation/simulated_cloud_files_api.h"

#include "simulation/call_journal.h"
#include "simulation/scripted_results.h"
#include "simulation/simulated_paths.h"
#include "simulation/simulated_win32_api.h"
#include "simulation/utf_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace fs = std::filesystem;

namespace korvane::cloud_files {

namespace {

// Bounds the read of a table that has no terminator.
constexpr int kMaxCallbacks = 32;

// Gives a Win32 error code the HRESULT form that the Cf functions return; the cast bridges the
// unsigned code and the signed parameter.
HResult cloudFilesError(std::uint32_t code)
{
    return hresultFromWin32(static_cast<std::int32_t>(code));
}

std::vector<std::uint8_t> bytesOf(const void* data, std::size_t size)
{
    // Null data with a nonzero size also gives an empty vector, so records can be built from
    // arguments that have not been validated yet.
    if (!data || size == 0)
        return {};
    const auto* start = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(start, start + size);
}

// Accepts a single path component, so that joining it to the base directory names a direct child:
// "a.txt" passes, while "..", "a/b" and "a\b" do not.
bool isPlaceholderNameUsable(std::u16string_view name)
{
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\") == std::u16string_view::npos
        && name.find(u'\0') == std::u16string_view::npos;
}

// The entries of a callback table up to and including its terminator (at most kMaxCallbacks).
std::vector<CfCallbackRegistration> callbackEntriesOf(const CfCallbackRegistration* table)
{
    std::vector<CfCallbackRegistration> entries;
    for (int i = 0; table && i < kMaxCallbacks; ++i) {
        // The terminator is kept so that CfConnectSyncRoot can tell a complete table from one cut
        // off at the limit; a null table gives no entries at all.
        entries.push_back(table[i]);
        if (table[i].type == kCfCallbackTypeNone)
            break;
    }
    return entries;
}

// Runs before the arguments are checked, so null pointers are allowed and leave the matching
// fields at their defaults. Of both identities just the length and whether the pointer is null are
// kept; their bytes are not read.
CallJournal::RegistrationRecord registrationRecordOf(std::string path, const CfSyncRegistration* registration,
    const CfSyncPolicies* policies, std::uint32_t registerFlags)
{
    CallJournal::RegistrationRecord entry;
    entry.path = std::move(path);
    entry.flags = registerFlags;
    if (registration) {
        entry.structSize = registration->structSize;
        entry.providerName = wideOrEmpty(registration->providerName);
        entry.providerVersion = wideOrEmpty(registration->providerVersion);
        entry.syncRootIdentityNull = registration->syncRootIdentity == nullptr;
        entry.syncRootIdentityLength = registration->syncRootIdentityLength;
        entry.fileIdentityNull = registration->fileIdentity == nullptr;
        entry.fileIdentityLength = registration->fileIdentityLength;
        entry.providerId = registration->providerId;
    }
    if (policies)
        entry.policies = *policies;
    return entry;
}

// The two vectors run in parallel and include the terminator: a table of fetch, cancel and
// terminator gives three types and three presence flags.
CallJournal::ConnectRecord connectRecordOf(std::string path, const std::vector<CfCallbackRegistration>& callbacks,
    const void* callbackContext, std::uint32_t connectFlags)
{
    CallJournal::ConnectRecord entry;
    entry.path = std::move(path);
    entry.context = callbackContext;
    entry.flags = connectFlags;
    for (const auto& callback : callbacks) {
        entry.callbackTypes.push_back(callback.type);
        entry.callbackPresent.push_back(callback.callback != nullptr);
    }
    return entry;
}

// Describes one entry of a batch; placeholderCount is the size of the whole batch and repeats in
// the record of each entry.
CallJournal::PlaceholderCreateRecord placeholderCreateRecordOf(const std::string& base,
    const CfPlaceholderCreateInfo& info, std::uint32_t placeholderCount, std::uint32_t createFlags)
{
    CallJournal::PlaceholderCreateRecord entry;
    entry.baseDirectory = base;
    entry.name = wideOrEmpty(info.relativeFileName);
    entry.metadata = info.fsMetadata;
    entry.identityNull = info.fileIdentity == nullptr;
    // A length above the limit is not used to read memory, since the call has not validated it
    // yet; the record then has an empty identity.
    if (info.fileIdentityLength <= kCfMaxFileIdentityLength)
        entry.identity = bytesOf(info.fileIdentity, info.fileIdentityLength);
    entry.flags = info.flags;
    entry.createFlags = createFlags;
    entry.count = placeholderCount;
    return entry;
}

// Copies the transferred bytes into the record, so a test can inspect them after the provider has
// reused its buffer.
CallJournal::ExecuteRecord executeRecordOf(
    const CfOperationInfo* operationInfo, const CfOperationParameters* operationParameters, HResult result)
{
    CallJournal::ExecuteRecord entry;
    if (operationInfo)
        entry.info = *operationInfo;
    if (operationParameters) {
        const auto& transfer = operationParameters->transferData;
        entry.paramSize = operationParameters->paramSize;
        entry.transferFlags = transfer.flags;
        entry.completionStatus = transfer.completionStatus;
        entry.bufferNull = transfer.buffer == nullptr;
        // A negative length would turn into a huge size in the cast, so it is recorded as a number
        // without any bytes.
        if (transfer.length > 0)
            entry.bytes = bytesOf(transfer.buffer, static_cast<std::size_t>(transfer.length));
        entry.offset = transfer.offset;
        entry.length = transfer.length;
    }
    entry.result = result;
    return entry;
}

} // namespace

// Keeps references without owning anything, so the journal, the scripted results and the Win32
// part must outlive this object.
SimulatedCloudFilesApi::SimulatedCloudFilesApi(
    CallJournal& journal, ScriptedResults& scripted, SimulatedWin32Api& win32)
    : m_journal(journal)
    , m_scripted(scripted)
    , m_win32(win32)
{
}

// Expects a normalized path and the lock held. The character after the root must be a slash:
// "/sync" contains "/sync" and "/sync/a.txt" but not "/syncold/a.txt". The root "/" already ends
// in its slash and is handled apart.
SimulatedCloudFilesApi::Roots::const_iterator SimulatedCloudFilesApi::rootContaining(const std::string& path) const
{
    return std::find_if(m_roots.begin(), m_roots.end(), [&path](const auto& root) {
        const std::string& rootPath = root.first;
        return path == rootPath
            || (path.size() > rootPath.size() && path.compare(0, rootPath.size(), rootPath) == 0
                && (path[rootPath.size()] == '/' || rootPath == "/"));
    });
}

// The path found here serves as the key into m_placeholders, so a handle must carry its path in
// the same normalized form.
std::optional<std::string> SimulatedCloudFilesApi::pathOfHandle(Handle handle) const
{
    const auto file = m_win32.findHandle(handle);
    if (!file)
        return std::nullopt;
    return file->path;
}

// Closes the open requests without running the cancel callback. Requests already completed or
// failed keep their status, and the caller must hold m_mutex.
void SimulatedCloudFilesApi::cancelRequestsOf(std::int64_t connectionKey)
{
    for (auto& [transferKey, request] : m_requests) {
        if (request.connectionKey == connectionKey && request.status == FetchRequestState::Status::Open)
            request.status = FetchRequestState::Status::Cancelled;
    }
}

// Inspection ------------------------------------------------------------------------------------

std::optional<SimulatedCloudFilesApi::PlaceholderState> SimulatedCloudFilesApi::placeholder(
    const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_placeholders.find(normalizeSimulatedPath(path));
    if (found == m_placeholders.end())
        return std::nullopt;
    // A copy, so the caller can examine it without the lock; later transfers do not show in it.
    return found->second;
}

std::optional<SimulatedCloudFilesApi::FetchRequestState> SimulatedCloudFilesApi::fetchRequest(
    std::int64_t transferKey) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_requests.find(transferKey);
    if (found == m_requests.end())
        return std::nullopt;
    // Also a snapshot: a test waiting for a status change has to ask again. Requests stay in the
    // map after they close, so their outcome can still be read.
    return found->second;
}

// True for a root itself, not for paths beneath it.
bool SimulatedCloudFilesApi::isRegistered(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return m_roots.count(normalizeSimulatedPath(path)) > 0;
}

std::optional<std::int64_t> SimulatedCloudFilesApi::connectionKeyOf(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_roots.find(normalizeSimulatedPath(path));
    if (found == m_roots.end())
        return std::nullopt;
    // Empty as well for a root that is registered but not connected.
    return found->second;
}

// Callbacks -------------------------------------------------------------------------------------

std::thread SimulatedCloudFilesApi::fetchAsync(
    const std::string& path, std::int64_t offset, std::int64_t length, std::int64_t& transferKey)
{
    // Cleared first, so the early returns below leave 0 together with a thread that is not
    // joinable.
    transferKey = 0;
    std::lock_guard lock(m_mutex);
    const std::string normal = normalizeSimulatedPath(path);
    const auto root = rootContaining(normal);
    if (root == m_roots.end() || !root->second)
        return {};
    const auto connection = m_connections.find(*root->second);
    if (connection == m_connections.end() || !connection->second.fetch)
        return {};
    // Keys count up from a nonzero start, which keeps them distinct from the 0 that means no
    // request was made.
    const std::int64_t key = m_nextTransferKey++;
    FetchRequestState request;
    request.connectionKey = connection->first;
    request.path = normal;
    request.requiredOffset = offset;
    request.requiredLength = length;
    // Stored under the lock that CfExecute also takes, so the callback's first transfer is bound
    // to find its request.
    m_requests.emplace(key, request);
    std::vector<std::uint8_t> identity;
    std::int64_t fileSize = 0;
    // A path without a placeholder is still fetched, with no identity and size 0; a successful
    // transfer for it then ends in kErrorNotACloudFile.
    if (auto found = m_placeholders.find(normal); found != m_placeholders.end()) {
        identity = found->second.identity;
        fileSize = found->second.size;
    }
    transferKey = key;
    // Everything is captured by value: the connection may be erased, and the caller's string may
    // be gone, before the thread gets to run.
    return std::thread([callback = connection->second.fetch, context = connection->second.context,
                           connectionKey = connection->first, key, path, offset, length, identity, fileSize] {
        std::u16string wide;
        utf8ToUtf16(path, false, wide);
        CfCallbackInfo info;
        info.structSize = sizeof(CfCallbackInfo);
        info.connectionKey = connectionKey;
        info.callbackContext = context;
        info.transferKey = key;
        // This pointer and the identity pointer refer to data owned by the thread, so they are
        // valid just until the callback returns. A provider that answers later must copy what it
        // needs.
        info.normalizedPath = wide.c_str();
        info.fileIdentity = identity.empty() ? nullptr : identity.data();
        info.fileIdentityLength = static_cast<std::uint32_t>(identity.size());
        info.fileSize = fileSize;
        // The simulation uses one number as both the request key and the transfer key.
        info.requestKey = key;
        CfCallbackParameters parameters;
        parameters.paramSize = sizeof(CfCallbackParameters);
        parameters.fetchData.requiredFileOffset = offset;
        parameters.fetchData.requiredLength = length;
        callback(&info, &parameters);
    });
}

// Returns once the callback has returned, which need not mean the data has arrived: a provider may
// hand the work to another thread and leave the request open.
std::int64_t SimulatedCloudFilesApi::requestFetch(const std::string& path, std::int64_t offset, std::int64_t length)
{
    std::int64_t transferKey = 0;
    std::thread callbackThread = fetchAsync(path, offset, length, transferKey);
    // By now fetchAsync has released m_mutex, so the callback can call CfExecute while this thread
    // waits.
    if (callbackThread.joinable())
        callbackThread.join();
    return transferKey;
}

// Does nothing for an unknown key or a request that is no longer open, so a second cancel of the
// same key runs no callback.
void SimulatedCloudFilesApi::cancelFetch(std::int64_t transferKey)
{
    CfCallback callback = nullptr;
    CfCallbackInfo info;
    CfCallbackParameters parameters;
    std::u16string wide;
    {
        std::lock_guard lock(m_mutex);
        auto request = m_requests.find(transferKey);
        if (request == m_requests.end() || request->second.status != FetchRequestState::Status::Open)
            return;
        // Set before the callback runs, so a transfer the provider still sends from then on is
        // refused as an invalid request. It also holds when the connection has no cancel callback.
        request->second.status = FetchRequestState::Status::Cancelled;
        auto connection = m_connections.find(request->second.connectionKey);
        if (connection == m_connections.end() || !connection->second.cancel)
            return;
        callback = connection->second.cancel;
        utf8ToUtf16(request->second.path, false, wide);
        info.structSize = sizeof(CfCallbackInfo);
        info.connectionKey = connection->first;
        info.callbackContext = connection->second.context;
        info.transferKey = transferKey;
        info.requestKey = transferKey;
        parameters.paramSize = sizeof(CfCallbackParameters);
        // The cancelled range is the one originally required, even if part of it has already been
        // transferred.
        parameters.cancel.fileOffset = request->second.requiredOffset;
        parameters.cancel.length = request->second.requiredLength;
    }
    info.normalizedPath = wide.c_str();
    // Runs after the lock is released: a callback that calls CfExecute would otherwise wait for
    // m_mutex while this thread waits for the callback. The join also keeps the locals captured by
    // reference alive long enough.
    std::thread([callback, &info, &parameters] { callback(&info, &parameters); }).join();
}

// Cloud Files -----------------------------------------------------------------------------------

HResult SimulatedCloudFilesApi::CfRegisterSyncRoot(const char16_t* syncRootPath, const CfSyncRegistration* registration,
    const CfSyncPolicies* policies, std::uint32_t registerFlags)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfRegisterSyncRoot");
    const std::string path = simulatedPathOf(syncRootPath);
    // Recorded ahead of the scripted result and the checks, so a test also sees the arguments of
    // calls that fail.
    if (m_journal.isRecording())
        m_journal.addRegistration(registrationRecordOf(path, registration, policies, registerFlags));
    // A scripted success is returned just like a failure, without doing the work: scripting kSOk
    // here reports success but registers no root.
    if (auto scripted = m_scripted.takeScripted("CfRegisterSyncRoot"))
        return *scripted;
    // Both structure sizes must match exactly; a larger structure is refused as well.
    if (!syncRootPath || !registration || !policies || registration->structSize != 72 || policies->structSize != 24)
        return kEInvalidArg;
    std::error_code error;
    if (!fs::is_directory(path, error))
        return cloudFilesError(kErrorPathNotFound);
    if (m_roots.count(path) > 0 && !(registerFlags & kCfRegisterFlagUpdate))
        return cloudFilesError(kErrorAlreadyExists);
    // With the update flag on a known root this inserts nothing, so an existing connection
    // survives the new registration. On an unknown root the flag makes no difference and the root
    // is added.
    m_roots.try_emplace(path);
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfUnregisterSyncRoot(const char16_t* syncRootPath)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfUnregisterSyncRoot");
    if (auto scripted = m_scripted.takeScripted("CfUnregisterSyncRoot"))
        return *scripted;
    auto root = m_roots.find(simulatedPathOf(syncRootPath));
    if (root == m_roots.end())
        return cloudFilesError(kErrorCloudFileNotUnderSyncRoot);
    // Unregistering a connected root disconnects it too; its open requests become cancelled
    // without a callback.
    if (const auto connectionKey = root->second) {
        m_connections.erase(*connectionKey);
        cancelRequestsOf(*connectionKey);
    }
    // Placeholder states and the files on disk are left as they are.
    m_roots.erase(root);
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfConnectSyncRoot(const char16_t* syncRootPath,
    const CfCallbackRegistration* callbackTable, const void* callbackContext, std::uint32_t connectFlags,
    std::int64_t* connectionKey)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfConnectSyncRoot");
    const std::string path = simulatedPathOf(syncRootPath);
    const auto callbacks = callbackEntriesOf(callbackTable);
    if (m_journal.isRecording())
        m_journal.addConnect(connectRecordOf(path, callbacks, callbackContext, connectFlags));
    if (auto scripted = m_scripted.takeScripted("CfConnectSyncRoot"))
        return *scripted;
    // A last entry that is not the terminator means the table ran past the limit.
    if (!syncRootPath || !callbackTable || !connectionKey || callbacks.empty()
        || callbacks.back().type != kCfCallbackTypeNone)
        return kEInvalidArg;
    auto root = m_roots.find(path);
    if (root == m_roots.end())
        return cloudFilesError(kErrorCloudFileNotUnderSyncRoot);
    // One connection per root at a time; the root must be disconnected before it can be connected
    // again.
    if (root->second)
        return cloudFilesError(kErrorCloudFileAlreadyConnected);
    Connection connection;
    connection.rootPath = path;
    // The context is never dereferenced here, just handed back in each callback's info, whose
    // field is not const.
    connection.context = const_cast<void*>(callbackContext);
    // Other callback types are accepted but not kept. If a type appears twice, the later entry
    // wins.
    for (const auto& entry : callbacks) {
        if (entry.type == kCfCallbackTypeFetchData)
            connection.fetch = entry.callback;
        else if (entry.type == kCfCallbackTypeCancelFetchData)
            connection.cancel = entry.callback;
    }
    const std::int64_t key = m_nextConnectionKey++;
    // The key is held in both maps: the root leads to its connection, and the connection leads
    // back through rootPath. Connecting and disconnecting must change the two together.
    root->second = key;
    m_connections.emplace(key, std::move(connection));
    *connectionKey = key;
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfDisconnectSyncRoot(std::int64_t connectionKey)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfDisconnectSyncRoot");
    if (auto scripted = m_scripted.takeScripted("CfDisconnectSyncRoot"))
        return *scripted;
    auto connection = m_connections.find(connectionKey);
    if (connection == m_connections.end())
        return kEInvalidArg;
    // The root stays registered and may be connected again. This has to come before the erase,
    // which destroys the rootPath used for the lookup.
    if (auto root = m_roots.find(connection->second.rootPath); root != m_roots.end())
        root->second.reset();
    m_connections.erase(connection);
    cancelRequestsOf(connectionKey);
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfCreatePlaceholders(const char16_t* baseDirectoryPath,
    CfPlaceholderCreateInfo* placeholders, std::uint32_t placeholderCount, std::uint32_t createFlags,
    std::uint32_t* entriesProcessed)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfCreatePlaceholders");
    const std::string base = simulatedPathOf(baseDirectoryPath);
    // One record per entry, made before any entry is processed, so the records carry no results.
    for (std::uint32_t i = 0; m_journal.isRecording() && placeholders && i < placeholderCount; ++i)
        m_journal.addPlaceholderCreate(placeholderCreateRecordOf(base, placeholders[i], placeholderCount, createFlags));
    // Zeroed ahead of the checks, so a call that fails as a whole reports no processed entries.
    if (entriesProcessed)
        *entriesProcessed = 0;
    if (auto scripted = m_scripted.takeScripted("CfCreatePlaceholders"))
        return *scripted;
    if (!baseDirectoryPath || !placeholders || placeholderCount == 0)
        return kEInvalidArg;
    std::error_code error;
    if (!fs::is_directory(base, error))
        return cloudFilesError(kErrorPathNotFound);
    if (rootContaining(base) == m_roots.end())
        return cloudFilesError(kErrorCloudFileNotUnderSyncRoot);
    std::uint32_t processed = 0;
    for (std::uint32_t i = 0; i < placeholderCount; ++i) {
        auto& info = placeholders[i];
        const std::u16string name = wideOrEmpty(info.relativeFileName);
        // The root directory already is a slash; dropping it gives "/a.txt" instead of "//a.txt",
        // which would not match the normalized keys of m_placeholders.
        std::string full = base == "/" ? std::string() : base;
        full += '/';
        full += utf16ToUtf8(name);
        HResult result = kSOk;
        // Each entry consumes one scripted value. An entry that gets one is neither created nor
        // counted, even if the value is kSOk.
        if (auto scripted = m_scripted.takeScripted("CfCreatePlaceholders.entry")) {
            result = *scripted;
        } else if (!isPlaceholderNameUsable(name) || info.fsMetadata.fileSize < 0
            || info.fileIdentityLength > kCfMaxFileIdentityLength
            || (info.fileIdentityLength > 0 && !info.fileIdentity)) {
            result = kEInvalidArg;
        } else if (fs::exists(full, error)) {
            result = cloudFilesError(kErrorAlreadyExists);
        } else {
            std::ofstream created(full, std::ios::binary);
            if (!created) {
                result = cloudFilesError(kErrorAccessDenied);
            } else {
                created.close();
                // Gives the file its full length without writing data. The hydrated ranges stay
                // empty, so a 10000-byte placeholder has that size on disk but counts as holding 0
                // bytes.
                fs::resize_file(full, static_cast<std::uintmax_t>(info.fsMetadata.fileSize), error);
                if (error) {
                    // Takes the half-made file away, so that a retry is not refused with
                    // kErrorAlreadyExists.
                    fs::remove(full, error);
                    result = cloudFilesError(kErrorDiskFull);
                } else {
                    PlaceholderState state;
                    state.identity = bytesOf(info.fileIdentity, info.fileIdentityLength);
                    state.size = info.fsMetadata.fileSize;
                    state.inSync = (info.flags & kCfPlaceholderCreateFlagMarkInSync) != 0;
                    m_placeholders[full] = std::move(state);
                    ++processed;
                }
            }
        }
        // A failed entry does not stop the batch. With three entries of which the second exists
        // already, the call returns kSOk, reports 2 processed and leaves the error in the second
        // entry's result.
        info.result = result;
    }
    if (entriesProcessed)
        *entriesProcessed = processed;
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfConvertToPlaceholder(Handle fileHandle, const void* fileIdentity,
    std::uint32_t fileIdentityLength, std::uint32_t convertFlags, std::int64_t* convertUsn, void* /*overlapped*/)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfConvertToPlaceholder");
    if (auto scripted = m_scripted.takeScripted("CfConvertToPlaceholder"))
        return *scripted;
    const auto path = pathOfHandle(fileHandle);
    if (!path)
        return cloudFilesError(kErrorInvalidHandle);
    if (fileIdentityLength > kCfMaxFileIdentityLength || (fileIdentityLength > 0 && !fileIdentity))
        return kEInvalidArg;
    if (rootContaining(*path) == m_roots.end())
        return cloudFilesError(kErrorCloudFileNotUnderSyncRoot);
    // Converting a file that already is a placeholder is refused, which protects its identity and
    // hydrated ranges from being replaced.
    if (m_placeholders.count(*path))
        return kEInvalidArg;
    std::error_code error;
    const auto size = fs::file_size(*path, error);
    if (error)
        return cloudFilesError(kErrorAccessDenied);
    PlaceholderState state;
    state.identity = bytesOf(fileIdentity, fileIdentityLength);
    state.size = static_cast<std::int64_t>(size);
    state.inSync = (convertFlags & kCfConvertFlagMarkInSync) != 0;
    // The file's content is already local, so the whole range counts as hydrated, unlike a
    // placeholder made by CfCreatePlaceholders, which starts with none.
    state.hydrated.add(0, state.size);
    m_placeholders[*path] = std::move(state);
    // Change numbers are not simulated; the caller gets 0.
    if (convertUsn)
        *convertUsn = 0;
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfDehydratePlaceholder(Handle fileHandle, std::int64_t startingOffset,
    std::int64_t length, std::uint32_t /*dehydrateFlags*/, void* /*overlapped*/)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfDehydratePlaceholder");
    if (auto scripted = m_scripted.takeScripted("CfDehydratePlaceholder"))
        return *scripted;
    const auto path = pathOfHandle(fileHandle);
    if (!path)
        return cloudFilesError(kErrorInvalidHandle);
    auto placeholder = m_placeholders.find(*path);
    if (placeholder == m_placeholders.end())
        return cloudFilesError(kErrorNotACloudFile);
    // A file that is not in sync may hold changes the provider lacks, so its data must not be
    // dropped.
    if (!placeholder->second.inSync)
        return cloudFilesError(kErrorCloudFileNotInSync);
    // Only whole-file dehydration is simulated.
    if (startingOffset != 0 || (length != -1 && length < placeholder->second.size))
        return kEInvalidArg;
    std::error_code error;
    // Truncating to nothing discards the content, and growing the file again restores its length,
    // so its reported size does not change.
    fs::resize_file(*path, 0, error);
    if (!error)
        fs::resize_file(*path, static_cast<std::uintmax_t>(placeholder->second.size), error);
    if (error)
        return cloudFilesError(kErrorAccessDenied);
    // Cleared after both resizes have succeeded, so a failure reported above leaves the recorded
    // ranges untouched.
    placeholder->second.hydrated.clear();
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfSetInSyncState(
    Handle fileHandle, std::uint32_t inSyncState, std::uint32_t /*inSyncFlags*/, std::int64_t* inSyncUsn)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfSetInSyncState");
    if (auto scripted = m_scripted.takeScripted("CfSetInSyncState"))
        return *scripted;
    const auto path = pathOfHandle(fileHandle);
    if (!path)
        return cloudFilesError(kErrorInvalidHandle);
    // An unknown state value is refused before the placeholder lookup, so it gives kEInvalidArg
    // even for an ordinary file.
    if (inSyncState != kCfInSyncStateInSync && inSyncState != kCfInSyncStateNotInSync)
        return kEInvalidArg;
    auto placeholder = m_placeholders.find(*path);
    if (placeholder == m_placeholders.end())
        return cloudFilesError(kErrorNotACloudFile);
    placeholder->second.inSync = inSyncState == kCfInSyncStateInSync;
    if (inSyncUsn)
        *inSyncUsn = 0;
    return kSOk;
}

HResult SimulatedCloudFilesApi::CfGetPlaceholderInfo(Handle fileHandle, std::uint32_t infoClass, void* infoBuffer,
    std::uint32_t infoBufferLength, std::uint32_t* returnedLength)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfGetPlaceholderInfo");
    if (returnedLength)
        *returnedLength = 0;
    if (auto scripted = m_scripted.takeScripted("CfGetPlaceholderInfo"))
        return *scripted;
    const auto path = pathOfHandle(fileHandle);
    if (!path)
        return cloudFilesError(kErrorInvalidHandle);
    if (infoClass != kCfPlaceholderInfoStandard || !infoBuffer)
        return kEInvalidArg;
    auto placeholder = m_placeholders.find(*path);
    if (placeholder == m_placeholders.end())
        return cloudFilesError(kErrorNotACloudFile);
    // The fixed part of the structure, up to where the identity bytes begin. A buffer smaller than
    // this receives nothing.
    constexpr std::uint32_t header = offsetof(CfPlaceholderStandardInfo, fileIdentity);
    if (infoBufferLength < header)
        return cloudFilesError(kErrorInsufficientBuffer);
    const PlaceholderState& state = placeholder->second;
    CfPlaceholderStandardInfo info;
    info.onDiskDataSize = state.hydrated.total();
    info.validatedDataSize = state.hydrated.total();
    info.inSyncState = state.inSync ? kCfInSyncStateInSync : kCfInSyncStateNotInSync;
    info.fileIdentityLength = static_cast<std::uint32_t>(state.identity.size());
    // Copies the fixed fields alone; the identity follows directly from the placeholder's own
    // bytes.
    std::memcpy(infoBuffer, &info, header);
    const std::size_t room = infoBufferLength - header;
    const std::size_t copied = std::min(room, state.identity.size());
    if (copied > 0)
        std::memcpy(static_cast<std::uint8_t*>(infoBuffer) + header, state.identity.data(), copied);
    if (returnedLength)
        *returnedLength = static_cast<std::uint32_t>(header + copied);
    // A short buffer still receives what fits. With a 20-byte identity and room for 8 bytes after
    // the header, 8 are copied, returnedLength is the header plus 8, and the answer is
    // kErrorMoreData.
    return copied < state.identity.size() ? cloudFilesError(kErrorMoreData) : kSOk;
}

HResult SimulatedCloudFilesApi::CfOpenFileWithOplock(
    const char16_t* filePath, std::uint32_t flags, Handle* protectedHandle)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfOpenFileWithOplock");
    if (auto scripted = m_scripted.takeScripted("CfOpenFileWithOplock"))
        return *scripted;
    if (!filePath || !protectedHandle)
        return kEInvalidArg;
    const std::string path = simulatedPathOf(filePath);
    std::error_code error;
    if (!fs::exists(path, error)) {
        // Tells a missing file in an existing folder from a missing folder.
        return cloudFilesError(
            fs::exists(fs::path(path).parent_path(), error) ? kErrorFileNotFound : kErrorPathNotFound);
    }
    // Protected handles are opened only here, under this part's lock, so the check and the open
    // cannot be split by another exclusive open.
    if ((flags & kCfOpenFileFlagExclusive) && m_win32.hasProtectedHandle(path))
        return cloudFilesError(kErrorSharingViolation);
    *protectedHandle = m_win32.openHandle(SimulatedWin32Api::OpenFile { path, true });
    return kSOk;
}

// Reads and changes nothing guarded by m_mutex, so it does not take that lock. It has no result to
// return and therefore consumes no scripted one.
void SimulatedCloudFilesApi::CfCloseHandle(Handle fileHandle)
{
    m_journal.record("CfCloseHandle");
    m_win32.closeProtectedHandle(fileHandle);
}

HResult SimulatedCloudFilesApi::CfExecute(
    const CfOperationInfo* operationInfo, CfOperationParameters* operationParameters)
{
    std::lock_guard lock(m_mutex);
    m_journal.record("CfExecute");
    const HResult result = execute(operationInfo, operationParameters);
    // Recorded after the work because the record includes the result; refused calls are recorded
    // too.
    if (m_journal.isRecording())
        m_journal.addExecute(executeRecordOf(operationInfo, operationParameters, result));
    return result;
}

// Does the work of CfExecute under the lock that CfExecute holds. The checks run from the
// structures to the connection, the request and then the data range, and a refused transfer leaves
// the request open for another try.
HResult SimulatedCloudFilesApi::execute(
    const CfOperationInfo* operationInfo, const CfOperationParameters* operationParameters)
{
    if (auto scripted = m_scripted.takeScripted("CfExecute"))
        return *scripted;
    if (!operationInfo || operationInfo->structSize != 48 || !operationParameters
        || operationParameters->paramSize != 40 || operationInfo->type != kCfOperationTypeTransferData)
        return kEInvalidArg;
    const HResult invalidRequest = cloudFilesError(kErrorCloudFileInvalidRequest);
    if (m_connections.count(operationInfo->connectionKey) == 0)
        return invalidRequest;
    auto request = m_requests.find(operationInfo->transferKey);
    // The request must belong to the connection named in the call, so one connection cannot answer
    // another's transfer key.
    if (request == m_requests.end() || request->second.connectionKey != operationInfo->connectionKey
        || request->second.status != FetchRequestState::Status::Open)
        return invalidRequest;
    const auto& transfer = operationParameters->transferData;
    // The provider reports that it cannot deliver. The range and buffer are not examined, and the
    // request is closed, so later transfers for it are refused.
    if (transfer.completionStatus != kStatusSuccess) {
        request->second.status = FetchRequestState::Status::Failed;
        return kSOk;
    }
    auto placeholder = m_placeholders.find(request->second.path);
    if (placeholder == m_placeholders.end())
        return cloudFilesError(kErrorNotACloudFile);
    const std::int64_t size = placeholder->second.size;
    const std::int64_t offset = transfer.offset;
    const std::int64_t length = transfer.length;
    // Compares length with size - offset rather than adding first, so a huge length cannot
    // overflow. The earlier offset tests keep that difference from going negative.
    if (offset < 0 || length <= 0 || !transfer.buffer || offset > size || length > size - offset)
        return invalidRequest;
    const std::int64_t end = offset + length;
    // An unaligned length is allowed just for the fragment that ends the file. For a 10000-byte
    // file, offset 8192 with length 1808 ends at 10000 and passes; offset 4096 with length 5000
    // ends at 9096 and is refused.
    if (offset % kCfTransferAlignment != 0 || (length % kCfTransferAlignment != 0 && end != size))
        return invalidRequest;
    // Opening for both reading and writing keeps the bytes already there and does not create a
    // missing file. If opening fails, the seek and the write do nothing, and the stream test below
    // catches it.
    std::fstream out(request->second.path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(offset);
    out.write(static_cast<const char*>(transfer.buffer), static_cast<std::streamsize>(length));
    if (!out)
        return cloudFilesError(kErrorDiskFull);
    // The placeholder gathers ranges across requests, while the request counts just its own
    // transfers, so data hydrated earlier does not complete a new request.
    placeholder->second.hydrated.add(offset, end);
    auto& state = request->second;
    state.transferred.add(offset, end);
    // The required range may reach past the end of the file, where no transfer can go, so it is
    // cut at the size: offset 8192 with length 4096 in a 10000-byte file needs 8192 to 10000. A
    // negative length counts as 0.
    const std::int64_t requiredEnd
        = std::min(size, state.requiredOffset + std::max<std::int64_t>(state.requiredLength, 0));
    // Fragments may arrive in any order; the request closes once together they cover the required
    // range, and transfers sent after that are refused.
    if (state.transferred.covers(state.requiredOffset, requiredEnd))
        state.status = FetchRequestState::Status::Completed;
    return kSOk;
}

} // namespace korvane::cloud_files
