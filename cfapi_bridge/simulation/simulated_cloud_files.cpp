#include "simulation/simulated_cloud_files.h"

#include "simulation/utf_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace korvane::cloud_files {

namespace {

thread_local std::uint32_t t_lastError = 0;

std::atomic<std::uint32_t> g_majorVersion { 10 };
std::atomic<std::uint32_t> g_minorVersion { 0 };
std::atomic<std::uint32_t> g_buildNumber { 22631 };
std::atomic<NtStatus> g_versionStatus { kStatusSuccess };

const auto kExecutableModule = reinterpret_cast<ModuleHandle>(0x400000);
const auto kNtdllModule = reinterpret_cast<ModuleHandle>(0x7FF00000);
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorModuleNotFound = 126;
constexpr std::uint32_t kErrorProcNotFound = 127;

NtStatus simulatedRtlGetVersion(OsVersionInfoW* info)
{
    if (!info || info->osVersionInfoSize != sizeof(OsVersionInfoW))
        return kStatusInvalidParameter;
    const NtStatus status = g_versionStatus.load();
    if (status != kStatusSuccess)
        return status;
    info->majorVersion = g_majorVersion.load();
    info->minorVersion = g_minorVersion.load();
    info->buildNumber = g_buildNumber.load();
    info->platformId = 2;
    return kStatusSuccess;
}

HResult fromWin32(std::uint32_t code)
{
    return hresultFromWin32(static_cast<std::int32_t>(code));
}

std::string normalizeUtf8(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string normal = fs::path(text).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string normalize(const char16_t* path)
{
    return normalizeUtf8(utf16ToUtf8(path ? std::u16string_view(path) : std::u16string_view()));
}

std::u16string wideOrEmpty(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::vector<std::uint8_t> bytesOf(const void* data, std::size_t size)
{
    if (!data || size == 0)
        return {};
    const auto* start = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(start, start + size);
}

bool isNameUsable(std::u16string_view name)
{
    return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\") == std::u16string_view::npos
        && name.find(u'\0') == std::u16string_view::npos;
}

} // namespace

SimulatedCloudFiles::SimulatedCloudFiles()
{
    m_messageTexts = {
        { 0x80070002, u"The system cannot find the file specified.\r\n" },
        { 0x80070003, u"The system cannot find the path specified.\r\n" },
        { 0x80070005, u"Access is denied.\r\n" },
        { 0x80070020, u"The process cannot access the file because it is being used by another process.\r\n" },
        { 0x80070057, u"The parameter is incorrect.\r\n" },
        { 0x80070070, u"There is not enough space on the disk.\r\n" },
        { 0x800700B7, u"Cannot create a file when that file already exists.\r\n" },
        { 0x80070178, u"The file is not a cloud file.\r\n" },
        { 0x80070179, u"The file is not in sync with the cloud.\r\n" },
        { 0x8007017A, u"The cloud sync root is already connected with another cloud sync provider.\r\n" },
        { 0x8007017C, u"The cloud operation is invalid.\r\n" },
        { 0x80070185, u"The operation is only supported on files under a cloud sync root.\r\n" },
    };
}

SimulatedCloudFiles::~SimulatedCloudFiles()
{
    for (void* block : m_allocations)
        delete[] static_cast<char16_t*>(block);
}

void SimulatedCloudFiles::record(const char* function)
{
    m_calls.emplace_back(function);
}

std::optional<std::int32_t> SimulatedCloudFiles::takeScripted(const std::string& function)
{
    auto found = m_scripted.find(function);
    if (found == m_scripted.end() || found->second.empty())
        return std::nullopt;
    const std::int32_t value = found->second.front();
    found->second.pop_front();
    return value;
}

const SimulatedCloudFiles::Root* SimulatedCloudFiles::rootContaining(const std::string& path) const
{
    for (const auto& [rootPath, root] : m_roots) {
        if (path == rootPath
            || (path.size() > rootPath.size() && path.compare(0, rootPath.size(), rootPath) == 0
                && (path[rootPath.size()] == '/' || rootPath == "/")))
            return &root;
    }
    return nullptr;
}

const SimulatedCloudFiles::OpenFile* SimulatedCloudFiles::openFile(Handle handle) const
{
    auto found = m_handles.find(handle);
    return found == m_handles.end() ? nullptr : &found->second;
}

Handle SimulatedCloudFiles::newHandle(OpenFile file)
{
    m_nextHandle += 4;
    auto* handle = reinterpret_cast<Handle>(m_nextHandle);
    m_handles.emplace(handle, std::move(file));
    return handle;
}

// Scripting and inspection --------------------------------------------------------------------

void SimulatedCloudFiles::scriptResult(const std::string& function, std::int32_t value, int times)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < times; ++i)
        m_scripted[function].push_back(value);
}

void SimulatedCloudFiles::setMessageText(std::uint32_t code, std::u16string text)
{
    std::lock_guard lock(m_mutex);
    m_messageTexts[code] = std::move(text);
}

void SimulatedCloudFiles::removeMessageText(std::uint32_t code)
{
    std::lock_guard lock(m_mutex);
    m_messageTexts.erase(code);
}

void SimulatedCloudFiles::setOsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build)
{
    g_majorVersion = major;
    g_minorVersion = minor;
    g_buildNumber = build;
}

void SimulatedCloudFiles::setRtlGetVersionStatus(NtStatus status)
{
    g_versionStatus = status;
}

void SimulatedCloudFiles::setNtdllAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_ntdllAvailable = available;
}

void SimulatedCloudFiles::setRtlGetVersionExported(bool exported)
{
    std::lock_guard lock(m_mutex);
    m_rtlGetVersionExported = exported;
}

std::vector<std::string> SimulatedCloudFiles::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int SimulatedCloudFiles::countCalls(const std::string& function) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), function));
}

std::vector<SimulatedCloudFiles::RegistrationRecord> SimulatedCloudFiles::registrations() const
{
    std::lock_guard lock(m_mutex);
    return m_registrations;
}

std::vector<SimulatedCloudFiles::ConnectRecord> SimulatedCloudFiles::connects() const
{
    std::lock_guard lock(m_mutex);
    return m_connects;
}

std::vector<SimulatedCloudFiles::PlaceholderCreateRecord> SimulatedCloudFiles::placeholderCreates() const
{
    std::lock_guard lock(m_mutex);
    return m_placeholderCreates;
}

std::vector<SimulatedCloudFiles::ExecuteRecord> SimulatedCloudFiles::executes() const
{
    std::lock_guard lock(m_mutex);
    return m_executes;
}

std::vector<SimulatedCloudFiles::CreateFileRecord> SimulatedCloudFiles::createFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_createFiles;
}

std::vector<SimulatedCloudFiles::ClassRecord> SimulatedCloudFiles::registeredClasses() const
{
    std::lock_guard lock(m_mutex);
    return m_registeredClasses;
}

std::vector<SimulatedWindowSystem::CreatedWindow> SimulatedCloudFiles::createdWindows() const
{
    std::lock_guard lock(m_mutex);
    return m_createdWindows;
}

std::optional<SimulatedCloudFiles::PlaceholderState> SimulatedCloudFiles::placeholder(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_placeholders.find(normalizeUtf8(path));
    if (found == m_placeholders.end())
        return std::nullopt;
    return found->second;
}

std::optional<SimulatedCloudFiles::FetchRequestState> SimulatedCloudFiles::fetchRequest(std::int64_t transferKey) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_requests.find(transferKey);
    if (found == m_requests.end())
        return std::nullopt;
    return found->second;
}

bool SimulatedCloudFiles::isRegistered(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return m_roots.count(normalizeUtf8(path)) > 0;
}

std::optional<std::int64_t> SimulatedCloudFiles::connectionKeyOf(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_roots.find(normalizeUtf8(path));
    if (found == m_roots.end())
        return std::nullopt;
    return found->second.connectionKey;
}

std::size_t SimulatedCloudFiles::openHandles() const
{
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}

std::size_t SimulatedCloudFiles::outstandingAllocations() const
{
    std::lock_guard lock(m_mutex);
    return m_allocations.size();
}

// Callbacks ----------------------------------------------------------------------------------

std::thread SimulatedCloudFiles::fetchAsync(
    const std::string& path, std::int64_t offset, std::int64_t length, std::int64_t& transferKey)
{
    transferKey = 0;
    std::lock_guard lock(m_mutex);
    const std::string normal = normalizeUtf8(path);
    const Root* root = rootContaining(normal);
    if (!root || !root->connectionKey)
        return {};
    const auto connection = m_connections.find(*root->connectionKey);
    if (connection == m_connections.end() || !connection->second.fetch)
        return {};
    const std::int64_t key = m_nextTransferKey++;
    FetchRequestState request;
    request.connectionKey = connection->first;
    request.path = normal;
    request.requiredOffset = offset;
    request.requiredLength = length;
    m_requests.emplace(key, request);
    std::vector<std::uint8_t> identity;
    std::int64_t fileSize = 0;
    if (auto found = m_placeholders.find(normal); found != m_placeholders.end()) {
        identity = found->second.identity;
        fileSize = found->second.size;
    }
    transferKey = key;
    return std::thread([callback = connection->second.fetch, context = connection->second.context,
                           connectionKey = connection->first, key, path, offset, length, identity, fileSize] {
        std::u16string wide;
        utf8ToUtf16(path, false, wide);
        CfCallbackInfo info;
        info.structSize = sizeof(CfCallbackInfo);
        info.connectionKey = connectionKey;
        info.callbackContext = context;
        info.transferKey = key;
        info.normalizedPath = wide.c_str();
        info.fileIdentity = identity.empty() ? nullptr : identity.data();
        info.fileIdentityLength = static_cast<std::uint32_t>(identity.size());
        info.fileSize = fileSize;
        info.requestKey = key;
        CfCallbackParameters parameters;
        parameters.paramSize = sizeof(CfCallbackParameters);
        parameters.fetchData.requiredFileOffset = offset;
        parameters.fetchData.requiredLength = length;
        callback(&info, &parameters);
    });
}

std::int64_t SimulatedCloudFiles::requestFetch(const std::string& path, std::int64_t offset, std::int64_t length)
{
    std::int64_t transferKey = 0;
    std::thread callbackThread = fetchAsync(path, offset, length, transferKey);
    if (callbackThread.joinable())
        callbackThread.join();
    return transferKey;
}

void SimulatedCloudFiles::cancelFetch(std::int64_t transferKey)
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
        parameters.cancel.fileOffset = request->second.requiredOffset;
        parameters.cancel.length = request->second.requiredLength;
    }
    info.normalizedPath = wide.c_str();
    std::thread([callback, &info, &parameters] { callback(&info, &parameters); }).join();
}

// Cloud Files --------------------------------------------------------------------------------

HResult SimulatedCloudFiles::CfRegisterSyncRoot(const char16_t* syncRootPath, const CfSyncRegistration* registration,
    const CfSyncPolicies* policies, std::uint32_t registerFlags)
{
    std::lock_guard lock(m_mutex);
    record("CfRegisterSyncRoot");
    RegistrationRecord entry;
    entry.path = normalize(syncRootPath);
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
    m_registrations.push_back(entry);
    if (auto scripted = takeScripted("CfRegisterSyncRoot"))
        return *scripted;
    if (!syncRootPath || !registration || !policies || registration->structSize != 72 || policies->structSize != 24)
        return kEInvalidArg;
    std::error_code error;
    if (!fs::is_directory(entry.path, error))
        return fromWin32(kErrorPathNotFound);
    auto existing = m_roots.find(entry.path);
    if (existing != m_roots.end() && !(registerFlags & kCfRegisterFlagUpdate))
        return fromWin32(kErrorAlreadyExists);
    m_roots[entry.path].registration = entry;
    return kSOk;
}

HResult SimulatedCloudFiles::CfUnregisterSyncRoot(const char16_t* syncRootPath)
{
    std::lock_guard lock(m_mutex);
    record("CfUnregisterSyncRoot");
    if (auto scripted = takeScripted("CfUnregisterSyncRoot"))
        return *scripted;
    auto root = m_roots.find(normalize(syncRootPath));
    if (root == m_roots.end())
        return fromWin32(kErrorCloudFileNotUnderSyncRoot);
    if (root->second.connectionKey) {
        const std::int64_t key = *root->second.connectionKey;
        m_connections.erase(key);
        for (auto& [transferKey, request] : m_requests) {
            if (request.connectionKey == key && request.status == FetchRequestState::Status::Open)
                request.status = FetchRequestState::Status::Cancelled;
        }
    }
    m_roots.erase(root);
    return kSOk;
}

HResult SimulatedCloudFiles::CfConnectSyncRoot(const char16_t* syncRootPath,
    const CfCallbackRegistration* callbackTable, const void* callbackContext, std::uint32_t connectFlags,
    std::int64_t* connectionKey)
{
    std::lock_guard lock(m_mutex);
    record("CfConnectSyncRoot");
    ConnectRecord entry;
    entry.path = normalize(syncRootPath);
    entry.context = callbackContext;
    entry.flags = connectFlags;
    Connection connection;
    connection.rootPath = entry.path;
    connection.context = const_cast<void*>(callbackContext);
    constexpr int kMaxCallbacks = 32;
    for (int i = 0; callbackTable && i < kMaxCallbacks; ++i) {
        entry.callbackTypes.push_back(callbackTable[i].type);
        entry.callbackPresent.push_back(callbackTable[i].callback != nullptr);
        if (callbackTable[i].type == kCfCallbackTypeNone)
            break;
        if (callbackTable[i].type == kCfCallbackTypeFetchData)
            connection.fetch = callbackTable[i].callback;
        else if (callbackTable[i].type == kCfCallbackTypeCancelFetchData)
            connection.cancel = callbackTable[i].callback;
    }
    m_connects.push_back(entry);
    if (auto scripted = takeScripted("CfConnectSyncRoot"))
        return *scripted;
    if (!syncRootPath || !callbackTable || !connectionKey || entry.callbackTypes.empty()
        || entry.callbackTypes.back() != kCfCallbackTypeNone)
        return kEInvalidArg;
    auto root = m_roots.find(entry.path);
    if (root == m_roots.end())
        return fromWin32(kErrorCloudFileNotUnderSyncRoot);
    if (root->second.connectionKey)
        return fromWin32(kErrorCloudFileAlreadyConnected);
    const std::int64_t key = m_nextConnectionKey++;
    root->second.connectionKey = key;
    m_connections.emplace(key, connection);
    *connectionKey = key;
    return kSOk;
}

HResult SimulatedCloudFiles::CfDisconnectSyncRoot(std::int64_t connectionKey)
{
    std::lock_guard lock(m_mutex);
    record("CfDisconnectSyncRoot");
    if (auto scripted = takeScripted("CfDisconnectSyncRoot"))
        return *scripted;
    auto connection = m_connections.find(connectionKey);
    if (connection == m_connections.end())
        return kEInvalidArg;
    if (auto root = m_roots.find(connection->second.rootPath); root != m_roots.end())
        root->second.connectionKey.reset();
    m_connections.erase(connection);
    for (auto& [transferKey, request] : m_requests) {
        if (request.connectionKey == connectionKey && request.status == FetchRequestState::Status::Open)
            request.status = FetchRequestState::Status::Cancelled;
    }
    return kSOk;
}

HResult SimulatedCloudFiles::CfCreatePlaceholders(const char16_t* baseDirectoryPath,
    CfPlaceholderCreateInfo* placeholders, std::uint32_t placeholderCount, std::uint32_t createFlags,
    std::uint32_t* entriesProcessed)
{
    std::lock_guard lock(m_mutex);
    record("CfCreatePlaceholders");
    const std::string base = normalize(baseDirectoryPath);
    for (std::uint32_t i = 0; placeholders && i < placeholderCount; ++i) {
        const auto& info = placeholders[i];
        PlaceholderCreateRecord entry;
        entry.baseDirectory = base;
        entry.name = wideOrEmpty(info.relativeFileName);
        entry.metadata = info.fsMetadata;
        entry.identityNull = info.fileIdentity == nullptr;
        if (info.fileIdentityLength <= kCfMaxFileIdentityLength)
            entry.identity = bytesOf(info.fileIdentity, info.fileIdentityLength);
        entry.flags = info.flags;
        entry.createFlags = createFlags;
        entry.count = placeholderCount;
        m_placeholderCreates.push_back(std::move(entry));
    }
    if (entriesProcessed)
        *entriesProcessed = 0;
    if (auto scripted = takeScripted("CfCreatePlaceholders"))
        return *scripted;
    if (!baseDirectoryPath || !placeholders || placeholderCount == 0)
        return kEInvalidArg;
    std::error_code error;
    if (!fs::is_directory(base, error))
        return fromWin32(kErrorPathNotFound);
    if (!rootContaining(base))
        return fromWin32(kErrorCloudFileNotUnderSyncRoot);
    std::uint32_t processed = 0;
    for (std::uint32_t i = 0; i < placeholderCount; ++i) {
        auto& info = placeholders[i];
        const std::u16string name = wideOrEmpty(info.relativeFileName);
        const std::string full = base == "/" ? "/" + utf16ToUtf8(name) : base + "/" + utf16ToUtf8(name);
        HResult result = kSOk;
        if (auto scripted = takeScripted("CfCreatePlaceholders.entry")) {
            result = *scripted;
        } else if (!isNameUsable(name) || info.fsMetadata.fileSize < 0
            || info.fileIdentityLength > kCfMaxFileIdentityLength
            || (info.fileIdentityLength > 0 && !info.fileIdentity)) {
            result = kEInvalidArg;
        } else if (fs::exists(full, error)) {
            result = fromWin32(kErrorAlreadyExists);
        } else {
            std::ofstream created(full, std::ios::binary);
            if (!created) {
                result = fromWin32(kErrorAccessDenied);
            } else {
                created.close();
                fs::resize_file(full, static_cast<std::uintmax_t>(info.fsMetadata.fileSize), error);
                if (error) {
                    fs::remove(full, error);
                    result = fromWin32(kErrorDiskFull);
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
        info.result = result;
    }
    if (entriesProcessed)
        *entriesProcessed = processed;
    return kSOk;
}

HResult SimulatedCloudFiles::CfConvertToPlaceholder(Handle fileHandle, const void* fileIdentity,
    std::uint32_t fileIdentityLength, std::uint32_t convertFlags, std::int64_t* convertUsn, void* /*overlapped*/)
{
    std::lock_guard lock(m_mutex);
    record("CfConvertToPlaceholder");
    if (auto scripted = takeScripted("CfConvertToPlaceholder"))
        return *scripted;
    const OpenFile* file = openFile(fileHandle);
    if (!file)
        return fromWin32(kErrorInvalidHandle);
    if (fileIdentityLength > kCfMaxFileIdentityLength || (fileIdentityLength > 0 && !fileIdentity))
        return kEInvalidArg;
    if (!rootContaining(file->path))
        return fromWin32(kErrorCloudFileNotUnderSyncRoot);
    if (m_placeholders.count(file->path))
        return kEInvalidArg;
    std::error_code error;
    const auto size = fs::file_size(file->path, error);
    if (error)
        return fromWin32(kErrorAccessDenied);
    PlaceholderState state;
    state.identity = bytesOf(fileIdentity, fileIdentityLength);
    state.size = static_cast<std::int64_t>(size);
    state.inSync = (convertFlags & kCfConvertFlagMarkInSync) != 0;
    state.hydrated.add(0, state.size);
    m_placeholders[file->path] = std::move(state);
    if (convertUsn)
        *convertUsn = 0;
    return kSOk;
}

HResult SimulatedCloudFiles::CfDehydratePlaceholder(Handle fileHandle, std::int64_t startingOffset, std::int64_t length,
    std::uint32_t /*dehydrateFlags*/, void* /*overlapped*/)
{
    std::lock_guard lock(m_mutex);
    record("CfDehydratePlaceholder");
    if (auto scripted = takeScripted("CfDehydratePlaceholder"))
        return *scripted;
    const OpenFile* file = openFile(fileHandle);
    if (!file)
        return fromWin32(kErrorInvalidHandle);
    auto placeholder = m_placeholders.find(file->path);
    if (placeholder == m_placeholders.end())
        return fromWin32(kErrorNotACloudFile);
    if (!placeholder->second.inSync)
        return fromWin32(kErrorCloudFileNotInSync);
    // Only whole-file dehydration is simulated.
    if (startingOffset != 0 || (length != -1 && length < placeholder->second.size))
        return kEInvalidArg;
    std::error_code error;
    fs::resize_file(file->path, 0, error);
    if (!error)
        fs::resize_file(file->path, static_cast<std::uintmax_t>(placeholder->second.size), error);
    if (error)
        return fromWin32(kErrorAccessDenied);
    placeholder->second.hydrated.clear();
    return kSOk;
}

HResult SimulatedCloudFiles::CfSetInSyncState(
    Handle fileHandle, std::uint32_t inSyncState, std::uint32_t /*inSyncFlags*/, std::int64_t* inSyncUsn)
{
    std::lock_guard lock(m_mutex);
    record("CfSetInSyncState");
    if (auto scripted = takeScripted("CfSetInSyncState"))
        return *scripted;
    const OpenFile* file = openFile(fileHandle);
    if (!file)
        return fromWin32(kErrorInvalidHandle);
    if (inSyncState != kCfInSyncStateInSync && inSyncState != kCfInSyncStateNotInSync)
        return kEInvalidArg;
    auto placeholder = m_placeholders.find(file->path);
    if (placeholder == m_placeholders.end())
        return fromWin32(kErrorNotACloudFile);
    placeholder->second.inSync = inSyncState == kCfInSyncStateInSync;
    if (inSyncUsn)
        *inSyncUsn = 0;
    return kSOk;
}

HResult SimulatedCloudFiles::CfGetPlaceholderInfo(Handle fileHandle, std::uint32_t infoClass, void* infoBuffer,
    std::uint32_t infoBufferLength, std::uint32_t* returnedLength)
{
    std::lock_guard lock(m_mutex);
    record("CfGetPlaceholderInfo");
    if (returnedLength)
        *returnedLength = 0;
    if (auto scripted = takeScripted("CfGetPlaceholderInfo"))
        return *scripted;
    const OpenFile* file = openFile(fileHandle);
    if (!file)
        return fromWin32(kErrorInvalidHandle);
    if (infoClass != kCfPlaceholderInfoStandard || !infoBuffer)
        return kEInvalidArg;
    auto placeholder = m_placeholders.find(file->path);
    if (placeholder == m_placeholders.end())
        return fromWin32(kErrorNotACloudFile);
    constexpr std::uint32_t header = offsetof(CfPlaceholderStandardInfo, fileIdentity);
    if (infoBufferLength < header)
        return fromWin32(kErrorInsufficientBuffer);
    const PlaceholderState& state = placeholder->second;
    CfPlaceholderStandardInfo info;
    info.onDiskDataSize = state.hydrated.total();
    info.validatedDataSize = state.hydrated.total();
    info.inSyncState = state.inSync ? kCfInSyncStateInSync : kCfInSyncStateNotInSync;
    info.fileIdentityLength = static_cast<std::uint32_t>(state.identity.size());
    std::memcpy(infoBuffer, &info, header);
    const std::size_t room = infoBufferLength - header;
    const std::size_t copied = std::min(room, state.identity.size());
    if (copied > 0)
        std::memcpy(static_cast<std::uint8_t*>(infoBuffer) + header, state.identity.data(), copied);
    if (returnedLength)
        *returnedLength = static_cast<std::uint32_t>(header + copied);
    return copied < state.identity.size() ? fromWin32(kErrorMoreData) : kSOk;
}

HResult SimulatedCloudFiles::CfOpenFileWithOplock(
    const char16_t* filePath, std::uint32_t flags, Handle* protectedHandle)
{
    std::lock_guard lock(m_mutex);
    record("CfOpenFileWithOplock");
    if (auto scripted = takeScripted("CfOpenFileWithOplock"))
        return *scripted;
    if (!filePath || !protectedHandle)
        return kEInvalidArg;
    const std::string path = normalize(filePath);
    std::error_code error;
    if (!fs::exists(path, error))
        return fromWin32(fs::exists(fs::path(path).parent_path(), error) ? kErrorFileNotFound : kErrorPathNotFound);
    if (flags & kCfOpenFileFlagExclusive) {
        for (const auto& [handle, open] : m_handles) {
            if (open.isProtected && open.path == path)
                return fromWin32(kErrorSharingViolation);
        }
    }
    *protectedHandle = newHandle(OpenFile { path, true });
    return kSOk;
}

void SimulatedCloudFiles::CfCloseHandle(Handle fileHandle)
{
    std::lock_guard lock(m_mutex);
    record("CfCloseHandle");
    auto found = m_handles.find(fileHandle);
    if (found != m_handles.end() && found->second.isProtected)
        m_handles.erase(found);
}

HResult SimulatedCloudFiles::CfExecute(const CfOperationInfo* operationInfo, CfOperationParameters* operationParameters)
{
    std::lock_guard lock(m_mutex);
    record("CfExecute");
    ExecuteRecord entry;
    if (operationInfo)
        entry.info = *operationInfo;
    if (operationParameters) {
        const auto& transfer = operationParameters->transferData;
        entry.paramSize = operationParameters->paramSize;
        entry.transferFlags = transfer.flags;
        entry.completionStatus = transfer.completionStatus;
        entry.bufferNull = transfer.buffer == nullptr;
        if (transfer.length > 0)
            entry.bytes = bytesOf(transfer.buffer, static_cast<std::size_t>(transfer.length));
        entry.offset = transfer.offset;
        entry.length = transfer.length;
    }
    auto finish = [this, &entry](HResult result) {
        entry.result = result;
        m_executes.push_back(std::move(entry));
        return result;
    };
    if (auto scripted = takeScripted("CfExecute"))
        return finish(*scripted);
    if (!operationInfo || operationInfo->structSize != 48 || !operationParameters
        || operationParameters->paramSize != 40 || operationInfo->type != kCfOperationTypeTransferData)
        return finish(kEInvalidArg);
    const HResult invalidRequest = fromWin32(kErrorCloudFileInvalidRequest);
    if (m_connections.count(operationInfo->connectionKey) == 0)
        return finish(invalidRequest);
    auto request = m_requests.find(operationInfo->transferKey);
    if (request == m_requests.end() || request->second.connectionKey != operationInfo->connectionKey
        || request->second.status != FetchRequestState::Status::Open)
        return finish(invalidRequest);
    const auto& transfer = operationParameters->transferData;
    if (transfer.completionStatus != kStatusSuccess) {
        request->second.status = FetchRequestState::Status::Failed;
        return finish(kSOk);
    }
    auto placeholder = m_placeholders.find(request->second.path);
    if (placeholder == m_placeholders.end())
        return finish(fromWin32(kErrorNotACloudFile));
    const std::int64_t size = placeholder->second.size;
    const std::int64_t offset = transfer.offset;
    const std::int64_t length = transfer.length;
    if (offset < 0 || length <= 0 || !transfer.buffer || offset > size || length > size - offset)
        return finish(invalidRequest);
    const std::int64_t end = offset + length;
    if (offset % kCfTransferAlignment != 0 || (length % kCfTransferAlignment != 0 && end != size))
        return finish(invalidRequest);
    std::fstream out(request->second.path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(offset);
    out.write(static_cast<const char*>(transfer.buffer), static_cast<std::streamsize>(length));
    if (!out)
        return finish(fromWin32(kErrorDiskFull));
    placeholder->second.hydrated.add(offset, end);
    auto& state = request->second;
    state.transferred.add(offset, end);
    const std::int64_t requiredEnd
        = std::min(size, state.requiredOffset + std::max<std::int64_t>(state.requiredLength, 0));
    if (state.transferred.covers(state.requiredOffset, requiredEnd))
        state.status = FetchRequestState::Status::Completed;
    return finish(kSOk);
}

// Win32 ---------------------------------------------------------------------------------------

bool SimulatedCloudFiles::CreateDirectoryW(const char16_t* path, const void* /*securityAttributes*/)
{
    std::lock_guard lock(m_mutex);
    record("CreateDirectoryW");
    const std::string directory = normalize(path);
    std::error_code error;
    if (fs::exists(directory, error)) {
        t_lastError = kErrorAlreadyExists;
        return false;
    }
    if (!fs::create_directory(directory, error)) {
        t_lastError = kErrorPathNotFound;
        return false;
    }
    return true;
}

Handle SimulatedCloudFiles::CreateFileW(const char16_t* fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
    const void* securityAttributes, std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
    Handle templateFile)
{
    std::lock_guard lock(m_mutex);
    record("CreateFileW");
    const std::string path = normalize(fileName);
    m_createFiles.push_back(CreateFileRecord { path, desiredAccess, shareMode, securityAttributes == nullptr,
        creationDisposition, flagsAndAttributes, templateFile == nullptr });
    if (auto scripted = takeScripted("CreateFileW")) {
        t_lastError = static_cast<std::uint32_t>(*scripted);
        return invalidHandleValue();
    }
    std::error_code error;
    if (!fileName || creationDisposition != kOpenExisting) {
        t_lastError = kErrorInvalidParameter;
        return invalidHandleValue();
    }
    if (!fs::exists(path, error)) {
        t_lastError = fs::exists(fs::path(path).parent_path(), error) ? kErrorFileNotFound : kErrorPathNotFound;
        return invalidHandleValue();
    }
    if (fs::is_directory(path, error) && !(flagsAndAttributes & kFileFlagBackupSemantics)) {
        t_lastError = kErrorAccessDenied;
        return invalidHandleValue();
    }
    return newHandle(OpenFile { path, false });
}

bool SimulatedCloudFiles::CloseHandle(Handle handle)
{
    std::lock_guard lock(m_mutex);
    record("CloseHandle");
    auto found = m_handles.find(handle);
    if (found == m_handles.end() || found->second.isProtected) {
        t_lastError = kErrorInvalidHandle;
        return false;
    }
    m_handles.erase(found);
    return true;
}

std::uint32_t SimulatedCloudFiles::GetLastError()
{
    return t_lastError;
}

ModuleHandle SimulatedCloudFiles::GetModuleHandleW(const char16_t* moduleName)
{
    std::lock_guard lock(m_mutex);
    record("GetModuleHandleW");
    if (!moduleName)
        return kExecutableModule;
    std::u16string lower(moduleName);
    for (auto& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (lower == u"ntdll.dll" && m_ntdllAvailable)
        return kNtdllModule;
    t_lastError = kErrorModuleNotFound;
    return nullptr;
}

FarProc SimulatedCloudFiles::GetProcAddress(ModuleHandle module, const char* procName)
{
    std::lock_guard lock(m_mutex);
    record("GetProcAddress");
    if (module == kNtdllModule && procName && std::strcmp(procName, "RtlGetVersion") == 0 && m_rtlGetVersionExported)
        return reinterpret_cast<FarProc>(&simulatedRtlGetVersion);
    t_lastError = kErrorProcNotFound;
    return nullptr;
}

std::uint32_t SimulatedCloudFiles::FormatMessageW(std::uint32_t flags, const void* /*source*/, std::uint32_t messageId,
    std::uint32_t /*languageId*/, char16_t* buffer, std::uint32_t /*size*/, void* /*arguments*/)
{
    std::lock_guard lock(m_mutex);
    record("FormatMessageW");
    if (!(flags & kFormatMessageAllocateBuffer) || !(flags & kFormatMessageFromSystem) || !buffer) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    auto text = m_messageTexts.find(messageId);
    if (text == m_messageTexts.end()) {
        t_lastError = kErrorMessageNotFound;
        return 0;
    }
    auto* block = new char16_t[text->second.size() + 1];
    std::copy(text->second.begin(), text->second.end(), block);
    block[text->second.size()] = u'\0';
    m_allocations.insert(block);
    *reinterpret_cast<char16_t**>(buffer) = block;
    return static_cast<std::uint32_t>(text->second.size());
}

void* SimulatedCloudFiles::LocalFree(void* memory)
{
    std::lock_guard lock(m_mutex);
    record("LocalFree");
    if (!memory)
        return nullptr;
    if (m_allocations.erase(memory) == 0) {
        t_lastError = kErrorInvalidHandle;
        return memory;
    }
    delete[] static_cast<char16_t*>(memory);
    return nullptr;
}

int SimulatedCloudFiles::MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* multiByte,
    int multiByteLength, char16_t* wide, int wideLength)
{
    if (codePage != kCodePageUtf8 || !multiByte || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    const std::string_view input = multiByteLength == -1
        ? std::string_view(multiByte, std::strlen(multiByte) + 1)
        : std::string_view(multiByte, static_cast<std::size_t>(multiByteLength));
    std::u16string converted;
    if (!utf8ToUtf16(input, (flags & kMbErrInvalidChars) != 0, converted)) {
        t_lastError = kErrorNoUnicodeTranslation;
        return 0;
    }
    if (converted.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (wideLength == 0)
        return needed;
    if (wideLength < needed || !wide) {
        t_lastError = kErrorInsufficientBuffer;
        return 0;
    }
    std::copy(converted.begin(), converted.end(), wide);
    return needed;
}

int SimulatedCloudFiles::WideCharToMultiByte(std::uint32_t codePage, std::uint32_t /*flags*/, const char16_t* wide,
    int wideLength, char* multiByte, int multiByteLength, const char* defaultChar, bool* usedDefaultChar)
{
    // The system refuses a default character for UTF-8.
    if (codePage != kCodePageUtf8 || !wide || wideLength == 0 || wideLength < -1 || multiByteLength < 0 || defaultChar
        || usedDefaultChar) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    const std::u16string_view input = wideLength == -1
        ? std::u16string_view(wide, std::char_traits<char16_t>::length(wide) + 1)
        : std::u16string_view(wide, static_cast<std::size_t>(wideLength));
    const std::string converted = utf16ToUtf8(input);
    if (converted.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (multiByteLength == 0)
        return needed;
    if (multiByteLength < needed || !multiByte) {
        t_lastError = kErrorInsufficientBuffer;
        return 0;
    }
    std::copy(converted.begin(), converted.end(), multiByte);
    return needed;
}

std::uint16_t SimulatedCloudFiles::RegisterClassExW(const WndClassExW* windowClass)
{
    {
        std::lock_guard lock(m_mutex);
        record("RegisterClassExW");
        if (windowClass) {
            const auto& c = *windowClass;
            m_registeredClasses.push_back(
                ClassRecord { c.cbSize, c.windowProc != nullptr, c.instance, wideOrEmpty(c.className),
                    c.style == 0 && c.classExtra == 0 && c.windowExtra == 0 && !c.icon && !c.cursor && !c.background
                        && !c.menuName && !c.smallIcon });
        }
    }
    std::uint32_t error = 0;
    const std::uint16_t atom = m_windows.registerClass(windowClass, error);
    if (atom == 0)
        t_lastError = error;
    return atom;
}

WindowHandle SimulatedCloudFiles::CreateWindowExW(std::uint32_t exStyle, const char16_t* className,
    const char16_t* windowName, std::uint32_t style, int x, int y, int width, int height, WindowHandle parent,
    void* menu, ModuleHandle instance, void* param)
{
    const SimulatedWindowSystem::CreatedWindow request { exStyle, wideOrEmpty(className), wideOrEmpty(windowName),
        style, x, y, width, height, parent, menu, instance, param };
    {
        std::lock_guard lock(m_mutex);
        record("CreateWindowExW");
        m_createdWindows.push_back(request);
        if (auto scripted = takeScripted("CreateWindowExW")) {
            t_lastError = static_cast<std::uint32_t>(*scripted);
            return nullptr;
        }
    }
    std::uint32_t error = 0;
    WindowHandle window = m_windows.createWindow(request, error);
    if (!window)
        t_lastError = error;
    return window;
}

std::intptr_t SimulatedCloudFiles::DefWindowProcW(
    WindowHandle /*window*/, std::uint32_t /*message*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/)
{
    std::lock_guard lock(m_mutex);
    record("DefWindowProcW");
    return 0;
}

bool SimulatedCloudFiles::PostMessageW(
    WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    {
        std::lock_guard lock(m_mutex);
        if (auto scripted = takeScripted("PostMessageW")) {
            record("PostMessageW");
            t_lastError = static_cast<std::uint32_t>(*scripted);
            return false;
        }
    }
    std::uint32_t error = 0;
    const bool posted = m_windows.postMessage(window, message, wParam, lParam, error);
    if (!posted)
        t_lastError = error;
    // Recorded once the post is done, so the log shows when it finished.
    std::lock_guard lock(m_mutex);
    record("PostMessageW");
    return posted;
}

bool SimulatedCloudFiles::DestroyWindow(WindowHandle window)
{
    {
        std::lock_guard lock(m_mutex);
        record("DestroyWindow");
    }
    std::uint32_t error = 0;
    const bool destroyed = m_windows.destroyWindow(window, error);
    if (!destroyed)
        t_lastError = error;
    return destroyed;
}

} // namespace korvane::cloud_files
