/*
 * Stands between the plug-in and the Cloud Files API: code calls the system through these virtual
 * functions, so a host can lend its own implementation. Except for CfCloseHandle, each call
 * answers an HResult, negative on failure, and hands further results back through pointers. A root
 * is registered before it is connected, and the key received on connecting is what disconnects it.
 */
#pragma once

#include "platform/cloud_files_types.h"

namespace korvane::cloud_files {

// The twelve Cloud Files functions the plug-in calls, with the system's argument conventions.
class CloudFilesApi {
public:
    virtual ~CloudFilesApi() = default;

    virtual HResult CfRegisterSyncRoot(const char16_t* syncRootPath, const CfSyncRegistration* registration,
        const CfSyncPolicies* policies, std::uint32_t registerFlags)
        = 0;
    virtual HResult CfUnregisterSyncRoot(const char16_t* syncRootPath) = 0;
    // `callbackTable` comes without a length, so an entry of type kCfCallbackTypeNone must end it.
    virtual HResult CfConnectSyncRoot(const char16_t* syncRootPath, const CfCallbackRegistration* callbackTable,
        const void* callbackContext, std::uint32_t connectFlags, std::int64_t* connectionKey)
        = 0;
    virtual HResult CfDisconnectSyncRoot(std::int64_t connectionKey) = 0;
    // The return value covers the call as a whole, `result` in each entry that one placeholder;
    // check both.
    virtual HResult CfCreatePlaceholders(const char16_t* baseDirectoryPath, CfPlaceholderCreateInfo* placeholders,
        std::uint32_t placeholderCount, std::uint32_t createFlags, std::uint32_t* entriesProcessed)
        = 0;
    virtual HResult CfConvertToPlaceholder(Handle fileHandle, const void* fileIdentity,
        std::uint32_t fileIdentityLength, std::uint32_t convertFlags, std::int64_t* convertUsn, void* overlapped)
        = 0;
    virtual HResult CfDehydratePlaceholder(Handle fileHandle, std::int64_t startingOffset, std::int64_t length,
        std::uint32_t dehydrateFlags, void* overlapped)
        = 0;
    virtual HResult CfSetInSyncState(
        Handle fileHandle, std::uint32_t inSyncState, std::uint32_t inSyncFlags, std::int64_t* inSyncUsn)
        = 0;
    virtual HResult CfGetPlaceholderInfo(Handle fileHandle, std::uint32_t infoClass, void* infoBuffer,
        std::uint32_t infoBufferLength, std::uint32_t* returnedLength)
        = 0;
    // The handle goes back through CfCloseHandle, not through Win32 CloseHandle.
    virtual HResult CfOpenFileWithOplock(const char16_t* filePath, std::uint32_t flags, Handle* protectedHandle) = 0;
    virtual void CfCloseHandle(Handle fileHandle) = 0;
    virtual HResult CfExecute(const CfOperationInfo* operationInfo, CfOperationParameters* operationParameters) = 0;
};

} // namespace korvane::cloud_files
