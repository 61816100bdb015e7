#pragma once

#include "platform/cloud_files_api.h"
#include "platform/cloud_files_types.h"
#include "simulation/byte_ranges.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvane::cloud_files {

class CallJournal;
class ScriptedResults;
class SimulatedWin32Api;

// The Cloud Files services of the simulated system: sync roots and connections in memory,
// placeholders as real files on disk (their data sparse until hydrated) with identity, size,
// in-sync flag and hydrated ranges beside them, the transfer rules (4096-byte alignment except for
// the last fragment of the file), and fetch and cancel callbacks fired from threads of its own.
// Files are opened through the Win32 part's handle table. Thread-safe.
class SimulatedCloudFilesApi : public CloudFilesApi {
public:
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

    SimulatedCloudFilesApi(CallJournal& journal, ScriptedResults& scripted, SimulatedWin32Api& win32);
    SimulatedCloudFilesApi(const SimulatedCloudFilesApi&) = delete;
    SimulatedCloudFilesApi& operator=(const SimulatedCloudFilesApi&) = delete;

    // The system asks the provider for data: the fetch callback of the connection whose root
    // contains `path` runs on a new thread. Answers the transfer key, 0 when nothing is connected.
    std::int64_t requestFetch(const std::string& path, std::int64_t offset, std::int64_t length);
    // The same, returning the callback's thread for the caller to join.
    std::thread fetchAsync(
        const std::string& path, std::int64_t offset, std::int64_t length, std::int64_t& transferKey);
    // The system cancels a request: the cancel callback runs on a new thread.
    void cancelFetch(std::int64_t transferKey);

    std::optional<PlaceholderState> placeholder(const std::string& path) const;
    std::optional<FetchRequestState> fetchRequest(std::int64_t transferKey) const;
    bool isRegistered(const std::string& path) const;
    std::optional<std::int64_t> connectionKeyOf(const std::string& path) const;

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

private:
    struct Connection {
        std::string rootPath;
        CfCallback fetch = nullptr;
        CfCallback cancel = nullptr;
        void* context = nullptr;
    };

    // Roots map a normalized path to their connection key, when connected.
    using Roots = std::map<std::string, std::optional<std::int64_t>>;

    Roots::const_iterator rootContaining(const std::string& path) const;
    std::optional<std::string> pathOfHandle(Handle handle) const;
    HResult execute(const CfOperationInfo* operationInfo, const CfOperationParameters* operationParameters);
    void cancelRequestsOf(std::int64_t connectionKey);

    CallJournal& m_journal;
    ScriptedResults& m_scripted;
    SimulatedWin32Api& m_win32;

    mutable std::mutex m_mutex; // guards everything below; taken before any lock of the Win32 part
    Roots m_roots;
    std::map<std::int64_t, Connection> m_connections;
    std::map<std::string, PlaceholderState> m_placeholders;
    std::map<std::int64_t, FetchRequestState> m_requests;
    std::int64_t m_nextConnectionKey = 0x1000;
    std::int64_t m_nextTransferKey = 0x7000;
};

} // namespace korvane::cloud_files
