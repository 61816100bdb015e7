#pragma once

#include "platform/cloud_files_api.h"
#include "platform/platform_apis.h"
#include "platform/win32_api.h"
#include "simulation/byte_ranges.h"
#include "simulation/simulated_window_system.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korvane::cloud_files {

// A stand-in for the operating system's Cloud Files and Win32 services on this machine: sync roots
// and connections in memory, placeholders as real files on disk (their data sparse until
// hydrated) with identity, size, in-sync flag and hydrated ranges beside them, the transfer rules
// (4096-byte alignment except for the last fragment of the file), fetch and cancel callbacks fired
// from threads of its own, and a message queue pumped by the platform thread. Every call is
// recorded; results and message texts can be scripted. Thread-safe.
class SimulatedCloudFiles : public CloudFilesApi, public Win32Api {
public:
    struct RegistrationRecord {
        std::string path;
        std::uint32_t structSize = 0;
        std::u16string providerName;
        std::u16string providerVersion;
        bool syncRootIdentityNull = true;
        std::uint32_t syncRootIdentityLength = 0;
        bool fileIdentityNull = true;
        std::uint32_t fileIdentityLength = 0;
        Guid providerId;
        CfSyncPolicies policies;
        std::uint32_t flags = 0;
    };
    struct ConnectRecord {
        std::string path;
        std::vector<std::uint32_t> callbackTypes; // up to and including the terminator
        std::vector<bool> callbackPresent;
        const void* context = nullptr;
        std::uint32_t flags = 0;
    };
    struct PlaceholderCreateRecord {
        std::string baseDirectory;
        std::u16string name;
        CfFsMetadata metadata;
        bool identityNull = true;
        std::vector<std::uint8_t> identity;
        std::uint32_t flags = 0;
        std::uint32_t createFlags = 0;
        std::uint32_t count = 0;
    };
    struct ExecuteRecord {
        CfOperationInfo info;
        std::uint32_t paramSize = 0;
        std::uint32_t transferFlags = 0;
        NtStatus completionStatus = 0;
        bool bufferNull = true;
        std::vector<std::uint8_t> bytes;
        std::int64_t offset = 0;
        std::int64_t length = 0;
        HResult result = 0;
    };
    struct CreateFileRecord {
        std::string path;
        std::uint32_t access = 0;
        std::uint32_t share = 0;
        bool securityNull = true;
        std::uint32_t disposition = 0;
        std::uint32_t flags = 0;
        bool templateNull = true;
    };
    struct ClassRecord {
        std::uint32_t cbSize = 0;
        bool hasWindowProc = false;
        ModuleHandle instance = nullptr;
        std::u16string className;
        bool otherMembersZero = false;
    };
    struct PlaceholderState {
        std::vector<std::uint8_t> identity;
        std::int64_t size = 0;
        bool inSync = false;
        ByteRanges hydrated;
    };
    struct FetchRequestState {
        enum class Status { Open, Completed, Failed, Cancelled };
        std::int64_t connectionKey = 0;
        std::string path;
        std::int64_t requiredOffset = 0;
        std::int64_t requiredLength = 0;
        Status status = Status::Open;
        ByteRanges transferred;
    };

    SimulatedCloudFiles();
    ~SimulatedCloudFiles() override;
    SimulatedCloudFiles(const SimulatedCloudFiles&) = delete;
    SimulatedCloudFiles& operator=(const SimulatedCloudFiles&) = delete;

    PlatformApis apis() { return PlatformApis { this, this }; }
    SimulatedWindowSystem& windows() { return m_windows; }
    int pumpMessages() { return m_windows.pumpMessages(); }

    // Scripting. `value` is the HRESULT a Cf function answers, or the Win32 error of a failing
    // Win32 call ("CreateFileW", "CreateWindowExW", "PostMessageW"); "CfCreatePlaceholders.entry"
    // scripts the per-entry result. Each scripted value is used once, in order.
    void scriptResult(const std::string& function, std::int32_t value, int times = 1);
    void setMessageText(std::uint32_t code, std::u16string text);
    void removeMessageText(std::uint32_t code);
    // The simulated system's version is one per process, as the system's is.
    static void setOsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build);
    static void setRtlGetVersionStatus(NtStatus status);
    void setNtdllAvailable(bool available);
    void setRtlGetVersionExported(bool exported);

    // The system asks the provider for data: the fetch callback of the connection whose root
    // contains `path` runs on a new thread. Answers the transfer key, 0 when nothing is connected.
    std::int64_t requestFetch(const std::string& path, std::int64_t offset, std::int64_t length);
    // The same, returning the callback's thread for the caller to join.
    std::thread fetchAsync(
        const std::string& path, std::int64_t offset, std::int64_t length, std::int64_t& transferKey);
    // The system cancels a request: the cancel callback runs on a new thread.
    void cancelFetch(std::int64_t transferKey);

    // Inspection.
    std::vector<std::string> calls() const;
    int countCalls(const std::string& function) const;
    std::vector<RegistrationRecord> registrations() const;
    std::vector<ConnectRecord> connects() const;
    std::vector<PlaceholderCreateRecord> placeholderCreates() const;
    std::vector<ExecuteRecord> executes() const;
    std::vector<CreateFileRecord> createFiles() const;
    std::vector<ClassRecord> registeredClasses() const;
    std::vector<SimulatedWindowSystem::CreatedWindow> createdWindows() const;
    std::optional<PlaceholderState> placeholder(const std::string& path) const;
    std::optional<FetchRequestState> fetchRequest(std::int64_t transferKey) const;
    bool isRegistered(const std::string& path) const;
    std::optional<std::int64_t> connectionKeyOf(const std::string& path) const;
    std::size_t openHandles() const;
    std::size_t outstandingAllocations() const;

    // CloudFilesApi
    HResult CfRegisterSyncRoot(const char16_t* syncRootPath, const CfSyncRegistration* registration,
        const CfSyncPolicies* policies, std::uint32_t registerFlags) override;
    HResult CfUnregisterSyncRoot(const char16_t* syncRootPath) override;
    HResult CfConnectSyncRoot(const char16_t* syncRootPath, const CfCallbackRegistration* callbackTable,
        const void* callbackContext, std::uint32_t connectFlags, std::int64_t* connectionKey) override;
    HResult CfDisconnectSyncRoot(std::int64_t connectionKey) override;
    HResult CfCreatePlaceholders(const char16_t* baseDirectoryPath, CfPlaceholderCreateInfo* placeholders,
        std::uint32_t placeholderCount, std::uint32_t createFlags, std::uint32_t* entriesProcessed) override;
    HResult CfConvertToPlaceholder(Handle fileHandle, const void* fileIdentity, std::uint32_t fileIdentityLength,
        std::uint32_t convertFlags, std::int64_t* convertUsn, void* overlapped) override;
    HResult CfDehydratePlaceholder(Handle fileHandle, std::int64_t startingOffset, std::int64_t length,
        std::uint32_t dehydrateFlags, void* overlapped) override;
    HResult CfSetInSyncState(
        Handle fileHandle, std::uint32_t inSyncState, std::uint32_t inSyncFlags, std::int64_t* inSyncUsn) override;
    HResult CfGetPlaceholderInfo(Handle fileHandle, std::uint32_t infoClass, void* infoBuffer,
        std::uint32_t infoBufferLength, std::uint32_t* returnedLength) override;
    HResult CfOpenFileWithOplock(const char16_t* filePath, std::uint32_t flags, Handle* protectedHandle) override;
    void CfCloseHandle(Handle fileHandle) override;
    HResult CfExecute(const CfOperationInfo* operationInfo, CfOperationParameters* operationParameters) override;

    // Win32Api
    bool CreateDirectoryW(const char16_t* path, const void* securityAttributes) override;
    Handle CreateFileW(const char16_t* fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
        const void* securityAttributes, std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
        Handle templateFile) override;
    bool CloseHandle(Handle handle) override;
    std::uint32_t GetLastError() override;
    ModuleHandle GetModuleHandleW(const char16_t* moduleName) override;
    FarProc GetProcAddress(ModuleHandle module, const char* procName) override;
    std::uint32_t FormatMessageW(std::uint32_t flags, const void* source, std::uint32_t messageId,
        std::uint32_t languageId, char16_t* buffer, std::uint32_t size, void* arguments) override;
    void* LocalFree(void* memory) override;
    int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* multiByte, int multiByteLength,
        char16_t* wide, int wideLength) override;
    int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const char16_t* wide, int wideLength,
        char* multiByte, int multiByteLength, const char* defaultChar, bool* usedDefaultChar) override;
    std::uint16_t RegisterClassExW(const WndClassExW* windowClass) override;
    WindowHandle CreateWindowExW(std::uint32_t exStyle, const char16_t* className, const char16_t* windowName,
        std::uint32_t style, int x, int y, int width, int height, WindowHandle parent, void* menu,
        ModuleHandle instance, void* param) override;
    std::intptr_t DefWindowProcW(
        WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool PostMessageW(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool DestroyWindow(WindowHandle window) override;

private:
    struct Root {
        RegistrationRecord registration;
        std::optional<std::int64_t> connectionKey;
    };
    struct Connection {
        std::string rootPath;
        CfCallback fetch = nullptr;
        CfCallback cancel = nullptr;
        void* context = nullptr;
    };
    struct OpenFile {
        std::string path;
        bool isProtected = false;
    };

    void record(const char* function);
    std::optional<std::int32_t> takeScripted(const std::string& function);
    const Root* rootContaining(const std::string& path) const;
    const OpenFile* openFile(Handle handle) const;
    Handle newHandle(OpenFile file);

    mutable std::mutex m_mutex;
    SimulatedWindowSystem m_windows;
    std::vector<std::string> m_calls;
    std::map<std::string, std::deque<std::int32_t>> m_scripted;
    std::map<std::uint32_t, std::u16string> m_messageTexts;
    bool m_ntdllAvailable = true;
    bool m_rtlGetVersionExported = true;

    std::map<std::string, Root> m_roots;
    std::map<std::int64_t, Connection> m_connections;
    std::map<std::string, PlaceholderState> m_placeholders;
    std::map<std::int64_t, FetchRequestState> m_requests;
    std::map<Handle, OpenFile> m_handles;
    std::set<void*> m_allocations;
    std::int64_t m_nextConnectionKey = 0x1000;
    std::int64_t m_nextTransferKey = 0x7000;
    std::uintptr_t m_nextHandle = 0x4000;

    std::vector<RegistrationRecord> m_registrations;
    std::vector<ConnectRecord> m_connects;
    std::vector<PlaceholderCreateRecord> m_placeholderCreates;
    std::vector<ExecuteRecord> m_executes;
    std::vector<CreateFileRecord> m_createFiles;
    std::vector<ClassRecord> m_registeredClasses;
    std::vector<SimulatedWindowSystem::CreatedWindow> m_createdWindows;
};

} // namespace korvane::cloud_files
