/*
 * Answers Win32 calls from in-memory tables and the real disk. Handles, message texts and
 * allocated blocks sit behind m_mutex, while window calls pass on to m_windows, which has its own
 * lock. Most calls leave an entry in the journal, and CreateFileW, CreateWindowExW and
 * PostMessageW let a scripted result replace the normal outcome. A failing call stores its code in
 * a per-thread slot that GetLastError reads; a succeeding one leaves the slot as it was, so the
 * code means something only right after a failure.
 */
#include "simulation/simulated_win32_api.h"

#include "simulation/call_journal.h"
#include "simulation/scripted_results.h"
#include "simulation/simulated_paths.h"
#include "simulation/utf_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>

namespace fs = std::filesystem;

namespace korvane::cloud_files {

namespace {

// One slot per thread, as in Win32, so a failure on a callback thread can't overwrite the code
// another thread is about to read. It belongs to the thread and not to an object, so several
// SimulatedWin32Api objects used on one thread share it.
thread_local std::uint32_t t_lastError = 0;

// These live at file scope because simulatedRtlGetVersion is handed out as a plain function
// pointer and has no object to read from. They outlast each SimulatedWin32Api, so a changed
// version or status stays in force until it is set again.
std::atomic<std::uint32_t> g_majorVersion { 10 };
std::atomic<std::uint32_t> g_minorVersion { 0 };
std::atomic<std::uint32_t> g_buildNumber { 22631 };
std::atomic<NtStatus> g_versionStatus { kStatusSuccess };

// These values are only compared and returned here, not dereferenced. They must differ from each
// other and from null, since GetProcAddress tells ntdll from the executable by this value alone.
const auto kExecutableModule = reinterpret_cast<ModuleHandle>(0x400000);
const auto kNtdllModule = reinterpret_cast<ModuleHandle>(0x7FF00000);
constexpr std::uint32_t kErrorModuleNotFound = 126;
constexpr std::uint32_t kErrorProcNotFound = 127;

// Callers reach this through the pointer from GetProcAddress. They must fill in osVersionInfoSize
// first; when the size is wrong or the configured status is not success, the structure is left
// untouched.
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

} // namespace

SimulatedWin32Api::SimulatedWin32Api(CallJournal& journal, ScriptedResults& scripted)
    : m_journal(journal)
    , m_scripted(scripted)
{
    // The keys are whole HRESULT values, not bare Win32 codes: access denied is found under
    // 0x80070005, while a lookup of 5 ends in kErrorMessageNotFound. The texts keep the closing
    // line break, so a caller that wants a single line has to trim it.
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

// Frees the blocks that FormatMessageW handed out and LocalFree never got back. A message pointer
// that a caller still holds is invalid from here on.
SimulatedWin32Api::~SimulatedWin32Api()
{
    for (void* block : m_allocations)
        delete[] static_cast<char16_t*>(block);
}

// Control and inspection ------------------------------------------------------------------------

void SimulatedWin32Api::setMessageText(std::uint32_t code, std::u16string text)
{
    std::lock_guard lock(m_mutex);
    m_messageTexts[code] = std::move(text);
}

// Makes FormatMessageW fail with kErrorMessageNotFound for this code; a code that has no text is
// ignored.
void SimulatedWin32Api::removeMessageText(std::uint32_t code)
{
    std::lock_guard lock(m_mutex);
    m_messageTexts.erase(code);
}

void SimulatedWin32Api::setOsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build)
{
    // These are three separate stores, so set the version before other threads query it if they
    // must see matching numbers.
    g_majorVersion = major;
    g_minorVersion = minor;
    g_buildNumber = build;
}

void SimulatedWin32Api::setRtlGetVersionStatus(NtStatus status)
{
    g_versionStatus = status;
}

// Affects later GetModuleHandleW calls only: a module handle obtained before still works in
// GetProcAddress.
void SimulatedWin32Api::setNtdllAvailable(bool available)
{
    std::lock_guard lock(m_mutex);
    m_ntdllAvailable = available;
}

// A function pointer obtained before stays callable; only later lookups fail.
void SimulatedWin32Api::setRtlGetVersionExported(bool exported)
{
    std::lock_guard lock(m_mutex);
    m_rtlGetVersionExported = exported;
}

Handle SimulatedWin32Api::openHandle(OpenFile file)
{
    std::lock_guard lock(m_mutex);
    // The counter is raised before use and does not go back when a handle closes, so the first
    // handle is 0x4004, the next 0x4008, and a stale handle does not come to mean a newer file.
    m_nextHandle += 4;
    auto* handle = reinterpret_cast<Handle>(m_nextHandle);
    m_handles.emplace(handle, std::move(file));
    return handle;
}

// The entry is copied under the lock, so the result stays usable even if another thread closes the
// handle right after. Unknown and already closed handles both give nullopt.
std::optional<SimulatedWin32Api::OpenFile> SimulatedWin32Api::findHandle(Handle handle) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_handles.find(handle);
    if (found == m_handles.end())
        return std::nullopt;
    return found->second;
}

// The comparison is exact, so the path must be in the same normalized form as the stored one:
// "a\b" would miss an entry kept as "a/b".
bool SimulatedWin32Api::hasProtectedHandle(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_handles.begin(), m_handles.end(),
        [&path](const auto& entry) { return entry.second.isProtected && entry.second.path == path; });
}

// The counterpart of CloseHandle for the handles that one refuses. An unknown or unprotected
// handle is ignored, without an error code.
void SimulatedWin32Api::closeProtectedHandle(Handle handle)
{
    std::lock_guard lock(m_mutex);
    auto found = m_handles.find(handle);
    if (found != m_handles.end() && found->second.isProtected)
        m_handles.erase(found);
}

// Counts protected and ordinary handles together.
std::size_t SimulatedWin32Api::openHandles() const
{
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}

std::size_t SimulatedWin32Api::outstandingAllocations() const
{
    std::lock_guard lock(m_mutex);
    return m_allocations.size();
}

// Win32 -----------------------------------------------------------------------------------------

bool SimulatedWin32Api::CreateDirectoryW(const char16_t* path, const void* /*securityAttributes*/)
{
    m_journal.record("CreateDirectoryW");
    const std::string directory = simulatedPathOf(path);
    std::error_code error;
    // An existing file counts as well as a folder. This test has to come first, because
    // create_directory also returns false for a folder that is already there, and that would be
    // reported below as a missing path.
    if (fs::exists(directory, error)) {
        t_lastError = kErrorAlreadyExists;
        return false;
    }
    // Creates one level only: if "a" is missing, "a/b" fails. Other disk errors end in the same
    // code.
    if (!fs::create_directory(directory, error)) {
        t_lastError = kErrorPathNotFound;
        return false;
    }
    return true;
}

// Opens something that already exists by adding an entry to the handle table. The file on disk is
// only looked up, not opened, so access and share mode are journaled but not enforced.
Handle SimulatedWin32Api::CreateFileW(const char16_t* fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
    const void* securityAttributes, std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
    Handle templateFile)
{
    m_journal.record("CreateFileW");
    const std::string path = simulatedPathOf(fileName);
    if (m_journal.isRecording()) {
        m_journal.addCreateFile(CallJournal::CreateFileRecord { path, desiredAccess, shareMode,
            securityAttributes == nullptr, creationDisposition, flagsAndAttributes, templateFile == nullptr });
    }
    // Taken after the journal entry, so a scripted failure still shows there, and before the
    // argument checks, so it wins over them. The call fails whatever the scripted value is, even
    // 0.
    if (auto scripted = m_scripted.takeScripted("CreateFileW")) {
        t_lastError = static_cast<std::uint32_t>(*scripted);
        return invalidHandleValue();
    }
    std::error_code error;
    if (!fileName || creationDisposition != kOpenExisting) {
        t_lastError = kErrorInvalidParameter;
        return invalidHandleValue();
    }
    if (!fs::exists(path, error)) {
        // Separates a missing file from a missing folder: for "dir/x" the answer is file not found
        // if "dir" exists, otherwise path not found.
        t_lastError = fs::exists(fs::path(path).parent_path(), error) ? kErrorFileNotFound : kErrorPathNotFound;
        return invalidHandleValue();
    }
    // As in Win32, a folder can be opened only with the backup semantics flag.
    if (fs::is_directory(path, error) && !(flagsAndAttributes & kFileFlagBackupSemantics)) {
        t_lastError = kErrorAccessDenied;
        return invalidHandleValue();
    }
    return openHandle(OpenFile { path, false });
}

bool SimulatedWin32Api::CloseHandle(Handle handle)
{
    m_journal.record("CloseHandle");
    std::lock_guard lock(m_mutex);
    auto found = m_handles.find(handle);
    // A protected handle is refused just like an unknown one, so its entry stays until
    // closeProtectedHandle removes it.
    if (found == m_handles.end() || found->second.isProtected) {
        t_lastError = kErrorInvalidHandle;
        return false;
    }
    m_handles.erase(found);
    return true;
}

std::uint32_t SimulatedWin32Api::GetLastError()
{
    return t_lastError;
}

ModuleHandle SimulatedWin32Api::GetModuleHandleW(const char16_t* moduleName)
{
    m_journal.record("GetModuleHandleW");
    // As in Win32, null asks for the module of the process itself.
    if (!moduleName)
        return kExecutableModule;
    std::u16string lower(moduleName);
    // Module names compare without regard to case, so "NTDLL.DLL" matches. Folding A to Z is
    // enough because the name compared below is plain ASCII.
    for (auto& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    std::lock_guard lock(m_mutex);
    if (lower == u"ntdll.dll" && m_ntdllAvailable)
        return kNtdllModule;
    t_lastError = kErrorModuleNotFound;
    return nullptr;
}

FarProc SimulatedWin32Api::GetProcAddress(ModuleHandle module, const char* procName)
{
    m_journal.record("GetProcAddress");
    std::lock_guard lock(m_mutex);
    // Export names, unlike module names, are case-sensitive. The pointer returned has lost its
    // type, so the caller must cast it back to the signature of simulatedRtlGetVersion before
    // calling it.
    if (module == kNtdllModule && procName && std::strcmp(procName, "RtlGetVersion") == 0 && m_rtlGetVersionExported)
        return reinterpret_cast<FarProc>(&simulatedRtlGetVersion);
    t_lastError = kErrorProcNotFound;
    return nullptr;
}

std::uint32_t SimulatedWin32Api::FormatMessageW(std::uint32_t flags, const void* /*source*/, std::uint32_t messageId,
    std::uint32_t /*languageId*/, char16_t* buffer, std::uint32_t /*size*/, void* /*arguments*/)
{
    m_journal.record("FormatMessageW");
    // Only system texts in a buffer allocated here are offered, so both flags are required. The
    // size, language and arguments play no part.
    if (!(flags & kFormatMessageAllocateBuffer) || !(flags & kFormatMessageFromSystem) || !buffer) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    std::lock_guard lock(m_mutex);
    auto text = m_messageTexts.find(messageId);
    if (text == m_messageTexts.end()) {
        t_lastError = kErrorMessageNotFound;
        return 0;
    }
    // The extra unit holds the terminator, which the returned length leaves out.
    auto* block = new char16_t[text->second.size() + 1];
    std::copy(text->second.begin(), text->second.end(), block);
    block[text->second.size()] = u'\0';
    // Remembered so that LocalFree can recognise the block. With the allocate flag, buffer is
    // really the address of the caller's pointer, hence the cast below; the caller must hand the
    // block back to LocalFree of this same object.
    m_allocations.insert(block);
    *reinterpret_cast<char16_t**>(buffer) = block;
    return static_cast<std::uint32_t>(text->second.size());
}

void* SimulatedWin32Api::LocalFree(void* memory)
{
    m_journal.record("LocalFree");
    if (!memory)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // Erasing first shows whether the pointer is a live block from FormatMessageW. A foreign
    // pointer or a second free is therefore handed back with an error and not deleted.
    if (m_allocations.erase(memory) == 0) {
        t_lastError = kErrorInvalidHandle;
        return memory;
    }
    delete[] static_cast<char16_t*>(memory);
    return nullptr;
}

// Meant to be called twice: with wideLength 0 it returns the units needed, then with a buffer it
// fills them in. The buffer is written only once everything fits, so a failure leaves it
// unchanged.
int SimulatedWin32Api::MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* multiByte,
    int multiByteLength, char16_t* wide, int wideLength)
{
    if (codePage != kCodePageUtf8 || !multiByte || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    // A length of -1 means zero-terminated, and the terminator is converted and counted too: "abc"
    // needs 4 units. With an explicit length of 3 the result is 3 units and has no terminator.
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
    // Empty input was refused above, so the size is at least 1 and a result of 0 can only mean
    // failure.
    if (wideLength == 0)
        return needed;
    if (wideLength < needed || !wide) {
        t_lastError = kErrorInsufficientBuffer;
        return 0;
    }
    std::copy(converted.begin(), converted.end(), wide);
    return needed;
}

int SimulatedWin32Api::WideCharToMultiByte(std::uint32_t codePage, std::uint32_t /*flags*/, const char16_t* wide,
    int wideLength, char* multiByte, int multiByteLength, const char* defaultChar, bool* usedDefaultChar)
{
    // The system refuses a default character for UTF-8.
    if (codePage != kCodePageUtf8 || !wide || wideLength == 0 || wideLength < -1 || multiByteLength < 0 || defaultChar
        || usedDefaultChar) {
        t_lastError = kErrorInvalidParameter;
        return 0;
    }
    // The terminator counts here as well: "é" with length -1 needs 3 bytes, two for the letter and
    // one for the zero.
    const std::u16string_view input = wideLength == -1
        ? std::u16string_view(wide, std::char_traits<char16_t>::length(wide) + 1)
        : std::u16string_view(wide, static_cast<std::size_t>(wideLength));
    // Unpaired surrogates don't make the call fail, whatever the flags; each becomes U+FFFD, which
    // takes 3 bytes.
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

std::uint16_t SimulatedWin32Api::RegisterClassExW(const WndClassExW* windowClass)
{
    m_journal.record("RegisterClassExW");
    // Journaled before registration, so a refused class shows up too. A null class has no fields
    // to copy and is left to registerClass to refuse.
    if (windowClass && m_journal.isRecording()) {
        const auto& c = *windowClass;
        // The last value is true only if every optional field named below is zero or null.
        m_journal.addRegisteredClass(
            CallJournal::ClassRecord { c.cbSize, c.windowProc != nullptr, c.instance, wideOrEmpty(c.className),
                c.style == 0 && c.classExtra == 0 && c.windowExtra == 0 && !c.icon && !c.cursor && !c.background
                    && !c.menuName && !c.smallIcon });
    }
    std::uint32_t error = 0;
    const std::uint16_t atom = m_windows.registerClass(windowClass, error);
    if (atom == 0)
        t_lastError = error;
    return atom;
}

WindowHandle SimulatedWin32Api::CreateWindowExW(std::uint32_t exStyle, const char16_t* className,
    const char16_t* windowName, std::uint32_t style, int x, int y, int width, int height, WindowHandle parent,
    void* menu, ModuleHandle instance, void* param)
{
    // Copies both names, so the request does not depend on the caller's strings afterwards.
    const SimulatedWindowSystem::CreatedWindow request { exStyle, wideOrEmpty(className), wideOrEmpty(windowName),
        style, x, y, width, height, parent, menu, instance, param };
    m_journal.record("CreateWindowExW");
    m_journal.addCreatedWindow(request);
    // A scripted failure creates no window, but the request is already in the journal.
    if (auto scripted = m_scripted.takeScripted("CreateWindowExW")) {
        t_lastError = static_cast<std::uint32_t>(*scripted);
        return nullptr;
    }
    std::uint32_t error = 0;
    WindowHandle window = m_windows.createWindow(request, error);
    if (!window)
        t_lastError = error;
    return window;
}

std::intptr_t SimulatedWin32Api::DefWindowProcW(
    WindowHandle /*window*/, std::uint32_t /*message*/, std::uintptr_t /*wParam*/, std::intptr_t /*lParam*/)
{
    m_journal.record("DefWindowProcW");
    return 0;
}

bool SimulatedWin32Api::PostMessageW(
    WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Checked before the window system is entered, so a scripted failure returns at once even
    // while posts are held.
    if (auto scripted = m_scripted.takeScripted("PostMessageW")) {
        m_journal.record("PostMessageW");
        t_lastError = static_cast<std::uint32_t>(*scripted);
        return false;
    }
    std::uint32_t error = 0;
    // This can block while holdPosts is in force. m_mutex is not held here, so other threads can
    // go on using handles and messages meanwhile.
    const bool posted = m_windows.postMessage(window, message, wParam, lParam, error);
    if (!posted)
        t_lastError = error;
    // Recorded once the post is done, so the journal shows when it finished.
    m_journal.record("PostMessageW");
    return posted;
}

bool SimulatedWin32Api::DestroyWindow(WindowHandle window)
{
    // Messages still queued for the window stay in the queue until pumpMessages discards them.
    m_journal.record("DestroyWindow");
    std::uint32_t error = 0;
    const bool destroyed = m_windows.destroyWindow(window, error);
    if (!destroyed)
        t_lastError = error;
    return destroyed;
}

} // namespace korvane::cloud_files
