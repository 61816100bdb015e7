/*
 * Joins a method channel to the Cloud Files API. Method calls arrive on the platform thread and
 * pass through Dispatch to one handler, which answers through its MethodResult. Requests for file
 * data arrive on system threads: OnFetchData queues them and posts a window message,
 * DrainFetchQueue announces them to the application, and TransferData or FailFetch later completes
 * them by request id. g_currentMutex guards the way to the object, m_mutex its queue and its
 * announced requests; where both are held, g_currentMutex is taken first.
 */
#include "plugin/cfapi_bridge.h"

#include "platform/cloud_files_api.h"
#include "platform/win32_api.h"
#include "plugin/argument_readers.h"
#include "plugin/system_text.h"
#include "plugin/version_check.h"

#include <exception>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::virtual_files_windows {

using namespace cloud_files;
using embedder::EncodableMap;
using embedder::EncodableValue;
using embedder::MethodResult;

namespace {

// Carries no data: it only wakes the platform thread, and the requests themselves wait in m_queue.
constexpr std::uint32_t kFetchMessage = kWmApp + 1;
constexpr char16_t kWindowClassName[] = u"KorvaneVfsMessageWindow";

const char* const kUnsupportedMessage
    = "La Cloud Files API demande Windows 10 version 1709 (build 16299) ou superieure.";
const char* const kAbsolutePathMessage = "path doit etre un chemin absolu sous la racine de synchronisation.";

// The callbacks reach the plug-in only through this pointer, read under the lock that the
// destructor takes to clear it, so an object is never freed while a callback is using it.
std::mutex g_currentMutex;
// The instance built last takes the place of an earlier one.
CfapiBridge* g_current = nullptr;

// A path as the system will see it, or nullopt when the text would not name the same path there
// (malformed UTF-8, or a NUL that would cut it short).
std::optional<std::u16string> ToSystemPath(Win32Api& win32, const std::string& text)
{
    auto wide = Utf8ToWide(win32, text);
    if (!wide || wide->find(u'\0') != std::u16string::npos)
        return std::nullopt;
    return wide;
}

// The identity of a file: UTF-16 text with its terminating NUL, as bytes.
std::uint32_t IdentityLength(const std::u16string& text)
{
    // The NUL counts: "ab" gives (2 + 1) * 2 = 6 bytes, and an empty text gives 2.
    return static_cast<std::uint32_t>((text.size() + 1) * sizeof(char16_t));
}

// Keeps IdentityLength from wrapping around in 32 bits: the longest text accepted has 2147483645
// characters, which gives 4294967292 bytes. Call it before IdentityLength on text that comes from
// outside.
bool FitsIdentity(const std::u16string& text)
{
    return text.size() < std::numeric_limits<std::uint32_t>::max() / sizeof(char16_t) - 1;
}

// Addresses a CfExecute call to one pending request. Both keys must come from the callback that
// raised it, which is why they are stored with each fetch instead of being read from
// m_connectionKey, which may have changed since.
CfOperationInfo TransferOperation(std::int64_t connectionKey, std::int64_t transferKey)
{
    CfOperationInfo info;
    info.structSize = 48;
    info.type = kCfOperationTypeTransferData;
    info.connectionKey = connectionKey;
    info.transferKey = transferKey;
    return info;
}

} // namespace

// Borrows the platform pointers and does not free them, so they must outlive the bridge. On the
// early return no window exists and g_current is untouched, and Dispatch then keeps handlers from
// running.
CfapiBridge::CfapiBridge(std::unique_ptr<embedder::MethodChannel> channel, PlatformApis platform)
    : m_channel(std::move(channel))
{
    // Half a platform is no platform: every handler needs both parts.
    if (!platform.cloudFiles || !platform.win32)
        return;
    m_cloudFiles = platform.cloudFiles;
    m_win32 = platform.win32;
    {
        // Set before the window exists, because CreateWindowExW sends messages to WindowProc
        // before it returns. Without g_current that procedure answers 0, and 0 to the first
        // creation message makes the creation fail. The lock has to be released by then too:
        // WindowProc takes the same mutex, which is not recursive.
        std::lock_guard lock(g_currentMutex);
        g_current = this;
    }
    ModuleHandle module = m_win32->GetModuleHandleW(nullptr);
    WndClassExW windowClass;
    windowClass.cbSize = 80;
    windowClass.windowProc = &CfapiBridge::WindowProc;
    windowClass.instance = module;
    windowClass.className = kWindowClassName;
    // Fails harmlessly when an earlier instance of this process registered the class already.
    m_win32->RegisterClassExW(&windowClass);
    // Windows delivers posted messages on the thread that created the window, and this is what
    // carries requests from system threads to the platform thread.
    m_window = m_win32->CreateWindowExW(
        0, kWindowClassName, u"", 0, 0, 0, 0, 0, messageOnlyParent(), nullptr, module, nullptr);
}

// Takes the bridge down in the reverse direction of the data: first the source of callbacks, then
// the pointer they come through, last the window they post to.
CfapiBridge::~CfapiBridge()
{
    // Done without holding g_currentMutex, so that a callback already under way can still take it
    // and finish.
    if (m_connected) {
        m_cloudFiles->CfDisconnectSyncRoot(m_connectionKey);
        m_connected = false;
    }
    {
        // Waits for a callback that is still running on a system thread.
        std::lock_guard lock(g_currentMutex);
        // A later instance may have taken over the pointer, and its callbacks must go on working.
        if (g_current == this)
            g_current = nullptr;
    }
    if (m_window) {
        // Outside the lock, since destroying a window sends messages to WindowProc, which locks
        // g_currentMutex itself.
        m_win32->DestroyWindow(m_window);
        m_window = nullptr;
    }
}

// Platform thread -------------------------------------------------------------------------------

std::intptr_t CfapiBridge::WindowProc(
    WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    CfapiBridge* self = nullptr;
    {
        std::lock_guard lock(g_currentMutex);
        self = g_current;
    }
    // Read under the lock, used after it: the window procedure and the destructor share the
    // platform thread, so the object cannot go away in between.
    if (!self)
        return 0;
    // One message may empty a queue filled by several callbacks; the messages left over then find
    // nothing to do.
    if (message == kFetchMessage) {
        self->DrainFetchQueue();
        return 0;
    }
    // The rest, window creation messages included, needs the system's default answer.
    return self->m_win32->DefWindowProcW(window, message, wParam, lParam);
}

// Announces every queued request to the application, in order of arrival. The work is split in
// two: bookkeeping under m_mutex, then the channel calls without it, so that system threads are
// not held up and an answer arriving during the call can lock the mutex in TakeAnnounced.
void CfapiBridge::DrainFetchQueue()
{
    std::deque<PendingFetch> taken;
    {
        std::lock_guard lock(m_mutex);
        // The swap empties the shared queue in one step; callbacks that come later start a new one
        // and post their own message.
        taken.swap(m_queue);
        for (const auto& fetch : taken) {
            // Recorded before the application hears of the id, or a quick answer would find no
            // entry and be dropped as already settled.
            m_announced[fetch.requestId] = AnnouncedFetch { fetch.connectionKey, fetch.transferKey,
                fetch.requiredOffset, fetch.requiredLength, fetch.path };
        }
    }
    for (const auto& fetch : taken) {
        m_channel->invokeMethod("onFetchData",
            EncodableMap {
                { "requestId", EncodableValue(fetch.requestId) },
                { "path", EncodableValue(WideToUtf8(*m_win32, fetch.path)) },
                { "offset", EncodableValue(fetch.requiredOffset) },
                { "length", EncodableValue(fetch.requiredLength) },
            });
    }
}

// Arguments that are not a map count as an empty map, so a handler reports the missing argument in
// its own words.
void CfapiBridge::HandleMethodCall(const embedder::MethodCall& call, std::unique_ptr<MethodResult> result)
{
    static const EncodableMap kNoArguments;
    const auto* map = call.arguments.getIf<EncodableMap>();
    try {
        Dispatch(call.method, map ? *map : kNoArguments, *result);
    } catch (const std::exception&) {
        // Nothing may escape into the embedder; the call still gets its one answer.
        result->error("INTERNAL_ERROR", "Erreur interne du module de fichiers a la demande.");
    }
}

// Exact, case-sensitive match; nullptr for an unknown name. A new method needs an entry here
// besides its handler.
CfapiBridge::Handler CfapiBridge::HandlerOf(const std::string& method)
{
    static const std::pair<std::string_view, Handler> kHandlers[] = {
        { "isSupported", &CfapiBridge::IsSupported },
        { "registerSyncRoot", &CfapiBridge::RegisterSyncRoot },
        { "unregisterSyncRoot", &CfapiBridge::UnregisterSyncRoot },
        { "setPlaceholder", &CfapiBridge::SetPlaceholder },
        { "notifyHydrated", &CfapiBridge::NotifyHydrated },
        { "dehydrate", &CfapiBridge::Dehydrate },
        { "transferData", &CfapiBridge::TransferData },
        { "failFetch", &CfapiBridge::FailFetch },
    };
    for (const auto& [name, handler] : kHandlers) {
        if (name == method)
            return handler;
    }
    return nullptr;
}

// The name is checked before the platform, so an unknown method is answered as not implemented
// even where no platform exists.
void CfapiBridge::Dispatch(const std::string& method, const EncodableMap& arguments, MethodResult& result)
{
    const Handler handler = HandlerOf(method);
    if (!handler)
        return result.notImplemented();
    // Without a platform nothing here can reach a system: no handler runs.
    if (!HasPlatform()) {
        // Asking about support is a question, not a failure, so it gets `false` where the other
        // methods get an error.
        if (handler == &CfapiBridge::IsSupported)
            return result.success(EncodableValue(false));
        return result.error("UNSUPPORTED", kUnsupportedMessage);
    }
    (this->*handler)(arguments, result);
}

void CfapiBridge::IsSupported(const EncodableMap& /*arguments*/, MethodResult& result)
{
    result.success(EncodableValue(IsCloudFilesSupported(*m_win32)));
}

std::string CfapiBridge::Describe(HResult code)
{
    return DescribeHresult(*m_win32, code);
}

// Registers the folder, drops an earlier connection, connects the new one and only then stores the
// key and the path. A failed registration thus leaves an existing connection in place.
void CfapiBridge::RegisterSyncRoot(const EncodableMap& arguments, MethodResult& result)
{
    if (!IsCloudFilesSupported(*m_win32))
        return result.error("UNSUPPORTED", kUnsupportedMessage);
    const std::string rootPath = GetStringArgument(arguments, "rootPath");
    if (rootPath.empty())
        return result.error("INVALID_ARGUMENT", "rootPath est obligatoire.");
    const auto path = ToSystemPath(*m_win32, rootPath);
    if (!path)
        return result.error("INVALID_ARGUMENT", "rootPath n'est pas un chemin valide.");

    // The answer is ignored on purpose: the call fails for a folder that is already there, and one
    // that could not be created shows up as a failed registration.
    m_win32->CreateDirectoryW(path->c_str(), nullptr);

    CfSyncRegistration registration;
    registration.structSize = 72;
    registration.providerName = u"Korvane";
    registration.providerVersion = u"1.0";
    CfSyncPolicies policies;
    policies.structSize = 24;
    policies.hydration.primary = kCfHydrationPolicyPartial;
    policies.population.primary = kCfPopulationPolicyFull;
    policies.inSync = kCfInSyncPolicyTrackAll;
    // The update flag lets the same root be registered again, for instance at the next start of
    // the application.
    HResult hr = m_cloudFiles->CfRegisterSyncRoot(path->c_str(), &registration, &policies, kCfRegisterFlagUpdate);
    if (hr < 0)
        return result.error("REGISTER_FAILED", "CfRegisterSyncRoot a echoue : " + Describe(hr));

    // One connection at a time: the earlier one would otherwise keep delivering requests that
    // could never be answered through the replaced key.
    if (m_connected) {
        m_cloudFiles->CfDisconnectSyncRoot(m_connectionKey);
        m_connected = false;
    }
    // Both entries are static functions, as the system takes plain function pointers; they find
    // the object through g_current, so the callback context below stays null.
    const CfCallbackRegistration callbacks[] = {
        { kCfCallbackTypeFetchData, &CfapiBridge::OnFetchData },
        { kCfCallbackTypeCancelFetchData, &CfapiBridge::OnCancelFetchData },
        { kCfCallbackTypeNone, nullptr },
    };
    // Received in a local first, so that m_connectionKey changes only together with m_connected.
    std::int64_t connectionKey = 0;
    hr = m_cloudFiles->CfConnectSyncRoot(path->c_str(), callbacks, nullptr,
        kCfConnectFlagRequireProcessInfo | kCfConnectFlagRequireFullFilePath, &connectionKey);
    if (hr < 0) {
        // Takes the registration back, so that no root remains that nobody serves.
        m_cloudFiles->CfUnregisterSyncRoot(path->c_str());
        return result.error("CONNECT_FAILED", "CfConnectSyncRoot a echoue : " + Describe(hr));
    }
    m_connectionKey = connectionKey;
    m_connected = true;
    m_rootPath = *path;
    result.success();
}

// Without a rootPath the root remembered by RegisterSyncRoot is used. A malformed path is refused
// before anything is disconnected, so that error changes nothing.
void CfapiBridge::UnregisterSyncRoot(const EncodableMap& arguments, MethodResult& result)
{
    const std::string rootPath = GetStringArgument(arguments, "rootPath");
    std::u16string path;
    if (!rootPath.empty()) {
        auto converted = ToSystemPath(*m_win32, rootPath);
        if (!converted)
            return result.error("INVALID_ARGUMENT", "rootPath n'est pas un chemin valide.");
        path = std::move(*converted);
    }
    // The connection ends before its root is unregistered, and it stays ended even if the next
    // step fails.
    if (m_connected) {
        m_cloudFiles->CfDisconnectSyncRoot(m_connectionKey);
        m_connected = false;
    }
    if (path.empty())
        path = m_rootPath;
    // Nothing was named and nothing is remembered: there is nothing to undo, and that counts as
    // success.
    if (path.empty()) {
        m_rootPath.clear();
        return result.success();
    }
    const HResult hr = m_cloudFiles->CfUnregisterSyncRoot(path.c_str());
    if (hr < 0)
        return result.error("UNREGISTER_FAILED", "CfUnregisterSyncRoot a echoue : " + Describe(hr));
    // Reached on success only; after a failure the remembered path stays, and a call without
    // rootPath can try again.
    m_rootPath.clear();
    result.success();
}

// Creates one placeholder, a file that shows its name and size but has no content on disk yet. The
// system wants the folder and the name apart, so the path is cut at its last separator.
void CfapiBridge::SetPlaceholder(const EncodableMap& arguments, MethodResult& result)
{
    const std::string pathText = GetStringArgument(arguments, "path");
    if (pathText.empty())
        return result.error("INVALID_ARGUMENT", "path est obligatoire.");
    const auto path = ToSystemPath(*m_win32, pathText);
    if (!path)
        return result.error("INVALID_ARGUMENT", "path n'est pas un chemin valide.");
    // Either slash counts. "C:\Sync\a.txt" splits at index 7 into "C:\Sync" and "a.txt"; "a.txt"
    // alone has no separator and is refused, and "C:\Sync\" is refused below for its empty name.
    const auto separator = path->find_last_of(u"\\/");
    if (separator == std::u16string::npos)
        return result.error("INVALID_ARGUMENT", kAbsolutePathMessage);
    const std::u16string parent = path->substr(0, separator);
    const std::u16string name = path->substr(separator + 1);
    // A file needs a folder and a name of its own; "." and ".." would name another entry.
    if (parent.empty() || name.empty() || name == u"." || name == u"..")
        return result.error("INVALID_ARGUMENT", kAbsolutePathMessage);
    // A missing size, or one that is not an integer, reads as 0 and gives an empty file; only a
    // negative one is refused.
    const std::int64_t size = GetIntegerArgument(arguments, "size", 0);
    if (size < 0)
        return result.error("INVALID_ARGUMENT", "size doit etre positif ou nul.");
    const auto fileId = Utf8ToWide(*m_win32, GetStringArgument(arguments, "fileId"));
    if (!fileId || !FitsIdentity(*fileId))
        return result.error("INVALID_ARGUMENT", "fileId n'est pas un identifiant valide.");

    CfPlaceholderCreateInfo info;
    // `info` merely points into `name` and `fileId`, so both locals must live until
    // CfCreatePlaceholders has returned.
    info.relativeFileName = name.c_str();
    info.fsMetadata.fileAttributes = kFileAttributeNormal;
    info.fsMetadata.fileSize = size;
    // With an empty fileId the pointer stays null and the length 0; IdentityLength would otherwise
    // report 2 bytes for the NUL alone.
    if (!fileId->empty()) {
        info.fileIdentity = fileId->c_str();
        info.fileIdentityLength = IdentityLength(*fileId);
    }
    info.flags = kCfPlaceholderCreateFlagMarkInSync;
    std::uint32_t processed = 0;
    const HResult hr = m_cloudFiles->CfCreatePlaceholders(parent.c_str(), &info, 1, kCfCreateFlagNone, &processed);
    if (hr < 0)
        return result.error("PLACEHOLDER_FAILED", "CfCreatePlaceholders a echoue : " + Describe(hr));
    // The call can succeed while its entry was refused, so the entry has a check of its own.
    if (info.result < 0)
        return result.error("PLACEHOLDER_FAILED", "Creation du fichier fantome refusee : " + Describe(info.result));
    result.success();
}

// Marks a file as in sync by way of a short-lived handle; the content is neither read nor changed.
void CfapiBridge::NotifyHydrated(const EncodableMap& arguments, MethodResult& result)
{
    const std::string pathText = GetStringArgument(arguments, "path");
    if (pathText.empty())
        return result.error("INVALID_ARGUMENT", "path est obligatoire.");
    const auto path = ToSystemPath(*m_win32, pathText);
    if (!path)
        return result.error("INVALID_ARGUMENT", "path n'est pas un chemin valide.");
    // Asks for no more than the right to write attributes and shares everything, so that programs
    // which have the file open get in the way as little as possible.
    Handle file = m_win32->CreateFileW(path->c_str(), kFileWriteAttributes,
        kFileShareRead | kFileShareWrite | kFileShareDelete, nullptr, kOpenExisting, kFileFlagBackupSemantics, nullptr);
    if (file == invalidHandleValue() || file == nullptr) {
        // Read straight after the failure, because another Win32 call, such as those behind
        // Describe, may overwrite the value.
        const HResult error = hresultFromWin32(static_cast<std::int32_t>(m_win32->GetLastError()));
        return result.error("OPEN_FAILED", "Ouverture du fichier impossible : " + Describe(error));
    }
    const HResult hr = m_cloudFiles->CfSetInSyncState(file, kCfInSyncStateInSync, kCfSetInSyncFlagNone, nullptr);
    // Closed before `hr` is tested, so that both outcomes release the handle.
    m_win32->CloseHandle(file);
    if (hr < 0)
        return result.error("UPDATE_FAILED", "CfSetInSyncState a echoue : " + Describe(hr));
    result.success();
}

// Gives back the disk space of a file while its entry stays visible. An ordinary file is first
// converted to a placeholder. From the opening on, each way out must pass through CfCloseHandle.
void CfapiBridge::Dehydrate(const EncodableMap& arguments, MethodResult& result)
{
    if (!IsCloudFilesSupported(*m_win32))
        return result.error("UNSUPPORTED", kUnsupportedMessage);
    const std::string pathText = GetStringArgument(arguments, "path");
    if (pathText.empty())
        return result.error("INVALID_ARGUMENT", "path est obligatoire.");
    const auto path = ToSystemPath(*m_win32, pathText);
    if (!path)
        return result.error("INVALID_ARGUMENT", "path n'est pas un chemin valide.");
    Handle file = nullptr;
    // Exclusive, so that nobody else changes the file between the check of its state and the
    // removal of its content.
    HResult hr = m_cloudFiles->CfOpenFileWithOplock(
        path->c_str(), kCfOpenFileFlagExclusive | kCfOpenFileFlagWriteAccess, &file);
    if (hr < 0)
        return result.error("OPEN_FAILED", "CfOpenFileWithOplock a echoue : " + Describe(hr));

    // Only the returned code is used, not the content. 64 bytes is the size of
    // CfPlaceholderStandardInfo, and the alignment suits its 64-bit fields.
    alignas(8) std::uint8_t infoBuffer[64] = {};
    std::uint32_t returned = 0;
    hr = m_cloudFiles->CfGetPlaceholderInfo(file, kCfPlaceholderInfoStandard, infoBuffer, sizeof infoBuffer, &returned);
    // Reported when the identity is longer than the 4 bytes left after the header. The file is a
    // placeholder all the same, so this code must not count as an error.
    const HResult moreData = hresultFromWin32(kErrorMoreData);
    const HResult notACloudFile = hresultFromWin32(kErrorNotACloudFile);
    if (hr == notACloudFile) {
        const auto separator = path->find_last_of(u"\\/");
        const std::u16string name = separator == std::u16string::npos ? *path : path->substr(separator + 1);
        // The file name serves as identity, NUL included. Marking the file in sync matters here:
        // the system refuses to dehydrate a file that is not.
        hr = m_cloudFiles->CfConvertToPlaceholder(
            file, name.c_str(), IdentityLength(name), kCfConvertFlagMarkInSync, nullptr, nullptr);
        if (hr < 0) {
            m_cloudFiles->CfCloseHandle(file);
            return result.error("CONVERT_FAILED",
                "CfConvertToPlaceholder a echoue : " + Describe(hr)
                    + ". Le fichier est-il bien sous une racine de synchronisation enregistree ?");
        }
    } else if (hr < 0 && hr != moreData) {
        m_cloudFiles->CfCloseHandle(file);
        return result.error("STATE_FAILED", "CfGetPlaceholderInfo a echoue : " + Describe(hr));
    }
    // Offset 0 with length -1 means the whole file. Assigning `hr` anew also discards a "more
    // data" code left from above.
    hr = m_cloudFiles->CfDehydratePlaceholder(file, 0, -1, kCfDehydrateFlagNone, nullptr);
    m_cloudFiles->CfCloseHandle(file);
    if (hr < 0)
        return result.error("DEHYDRATE_FAILED", "CfDehydratePlaceholder a echoue : " + Describe(hr));
    result.success();
}

// Finds and removes the request under one lock, so each id is handed out at most once, even when
// the system cancels it at the same moment. Whoever receives the fetch has to complete it, since
// no one else can find it again.
std::optional<CfapiBridge::AnnouncedFetch> CfapiBridge::TakeAnnounced(std::int64_t requestId)
{
    std::lock_guard lock(m_mutex);
    auto found = m_announced.find(requestId);
    if (found == m_announced.end())
        return std::nullopt;
    AnnouncedFetch fetch = std::move(found->second);
    m_announced.erase(found);
    return fetch;
}

// Tells the system that the required range will not come, which ends the wait of the program
// reading the file. The error status stands in for data, so the buffer stays null. The outcome of
// CfExecute is not looked at.
void CfapiBridge::CompleteAsFailed(const AnnouncedFetch& fetch)
{
    const CfOperationInfo info = TransferOperation(fetch.connectionKey, fetch.transferKey);
    CfOperationParameters parameters;
    parameters.paramSize = 40;
    parameters.transferData.completionStatus = kStatusCloudFileUnsuccessful;
    parameters.transferData.offset = fetch.requiredOffset;
    parameters.transferData.length = fetch.requiredLength;
    m_cloudFiles->CfExecute(&info, &parameters);
}

// Hands the application's bytes to the system for one announced request. Arguments are checked
// before TakeAnnounced, so a refused call leaves the request open for a corrected one.
void CfapiBridge::TransferData(const EncodableMap& arguments, MethodResult& result)
{
    const std::int64_t requestId = GetIntegerArgument(arguments, "requestId", -1);
    const auto* bytes = GetByteArrayArgument(arguments, "bytes");
    // The fallback -1 makes a missing id fail here together with a negative one; an empty byte
    // array passes, as only its absence gives null.
    if (requestId < 0 || !bytes)
        return result.error("INVALID_ARGUMENT", "requestId et bytes sont obligatoires.");
    const auto length = static_cast<std::int64_t>(bytes->size());
    const auto offsetArgument = FindIntegerArgument(arguments, "offset");
    // Subtracts instead of adding, so the test itself cannot overflow: with 4096 bytes the highest
    // offset allowed is 9223372036854771711.
    if (offsetArgument && (*offsetArgument < 0 || *offsetArgument > std::numeric_limits<std::int64_t>::max() - length))
        return result.error(
            "INVALID_ARGUMENT", "offset doit etre positif ou nul et offset + longueur tenir sur 64 bits.");

    // Never assigned, already answered or cancelled by the system: the application must
    // not be told of an error for a request it could not know was gone.
    const auto fetch = TakeAnnounced(requestId);
    if (!fetch)
        return result.success();
    const CfOperationInfo info = TransferOperation(fetch->connectionKey, fetch->transferKey);
    CfOperationParameters parameters;
    parameters.paramSize = 40;
    parameters.transferData.buffer = bytes->empty() ? nullptr : bytes->data();
    // Without an offset the bytes are taken to start where the system asked.
    parameters.transferData.offset = offsetArgument.value_or(fetch->requiredOffset);
    parameters.transferData.length = length;
    const HResult hr = m_cloudFiles->CfExecute(&info, &parameters);
    if (hr >= 0)
        return result.success();
    // The request has already left m_announced and no later call could answer it, so it is ended
    // here; otherwise the reading program would go on waiting.
    CompleteAsFailed(*fetch);
    result.error("TRANSFER_FAILED",
        "CfExecute(TRANSFER_DATA) a echoue : " + Describe(hr)
            + ". Verifier l'alignement : offset et longueur doivent etre multiples de " + "4096"
            + " sauf pour le dernier fragment du fichier.");
}

// Lets the application give up on a request. An unknown id succeeds, as in TransferData, since the
// system may have cancelled it meanwhile.
void CfapiBridge::FailFetch(const EncodableMap& arguments, MethodResult& result)
{
    const std::int64_t requestId = GetIntegerArgument(arguments, "requestId", -1);
    if (requestId < 0)
        return result.error("INVALID_ARGUMENT", "requestId est obligatoire.");
    const auto fetch = TakeAnnounced(requestId);
    if (!fetch)
        return result.success();
    CompleteAsFailed(*fetch);
    result.success();
}

// System threads --------------------------------------------------------------------------------

void CfapiBridge::OnFetchData(const CfCallbackInfo* info, const CfCallbackParameters* parameters)
{
    // Held to the end of the function: this is what the destructor waits for. m_mutex is taken
    // inside it, and code that needs both must keep that order to avoid a deadlock.
    std::lock_guard current(g_currentMutex);
    CfapiBridge* self = g_current;
    if (!self || !info || !parameters)
        return;
    PendingFetch fetch;
    fetch.connectionKey = info->connectionKey;
    fetch.transferKey = info->transferKey;
    fetch.requiredOffset = parameters->fetchData.requiredFileOffset;
    fetch.requiredLength = parameters->fetchData.requiredLength;
    // Copies the text, because the system's pointer is not valid after the callback; a null path
    // leaves an empty string.
    if (info->normalizedPath)
        fetch.path = info->normalizedPath;
    {
        std::lock_guard lock(self->m_mutex);
        // Numbered under the same lock as the push, so ids are unique and rise in queue order.
        fetch.requestId = self->m_nextRequestId++;
        self->m_queue.push_back(std::move(fetch));
    }
    // Posting returns at once. Sending would wait for WindowProc, which itself waits for the
    // g_currentMutex held here.
    if (self->m_window)
        self->m_win32->PostMessageW(self->m_window, kFetchMessage, 0, 0);
}

// Forgets announced requests by their transfer key. The application is not told; its later answer
// finds no entry in TakeAnnounced and is reported as a success without any transfer.
void CfapiBridge::OnCancelFetchData(const CfCallbackInfo* info, const CfCallbackParameters* /*parameters*/)
{
    std::lock_guard current(g_currentMutex);
    CfapiBridge* self = g_current;
    if (!self || !info)
        return;
    std::lock_guard lock(self->m_mutex);
    // Only what was announced is forgotten: a request still queued is announced anyway, and
    // its answer then meets the system's refusal.
    std::erase_if(
        self->m_announced, [info](const auto& entry) { return entry.second.transferKey == info->transferKey; });
}

} // namespace korvane::virtual_files_windows
