/*
 * Supplies the handles, status codes, flags and plain structures that cross the border to the
 * system, so that code can be built on them without the Windows headers. The structures hold raw
 * pointers and own nothing: whoever fills one keeps the text and buffers alive for the length of
 * the call. Size fields start at 0 and have to be set by the caller; the numbers beside them
 * assume 64-bit pointers wherever a structure contains pointers.
 */
#pragma once

// Our own rendering of the system types and constants the plug-in passes to the Cloud Files API and
// to the Win32 services, with the values and structure sizes the system expects. Wide text is
// UTF-16 (char16_t) as on Windows.

#include <cstdint>

namespace korvane::cloud_files {

using HResult = std::int32_t;
using NtStatus = std::int32_t;
using Handle = void*;
using WindowHandle = void*;
using ModuleHandle = void*;
using FarProc = void (*)();
using WindowProc
    = std::intptr_t (*)(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// A function and not a constant, because reinterpret_cast is not allowed in a constant expression.
// CreateFileW reports failure with this value, so a null check alone would miss it.
inline Handle invalidHandleValue()
{
    return reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
}
// As the parent of a new window it makes a message-only window: never visible and not reached by
// broadcasts.
inline WindowHandle messageOnlyParent()
{
    return reinterpret_cast<WindowHandle>(static_cast<std::intptr_t>(-3));
}

// Other non-negative values mean success too, so test for `< 0`, not for inequality with this one.
constexpr HResult kSOk = 0;
// The same value as hresultFromWin32(87), since 87 is 0x57.
constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057);

// Win32 error codes.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorAccessDenied = 5;
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr std::uint32_t kErrorDiskFull = 112;
constexpr std::uint32_t kErrorInsufficientBuffer = 122;
constexpr std::uint32_t kErrorAlreadyExists = 183;
// As an HRESULT this is negative although the buffer was filled as far as it reached; Dehydrate
// therefore lets it pass.
constexpr std::uint32_t kErrorMoreData = 234;
constexpr std::uint32_t kErrorMessageNotFound = 317;
constexpr std::uint32_t kErrorNotACloudFile = 376;
constexpr std::uint32_t kErrorCloudFileNotInSync = 377;
constexpr std::uint32_t kErrorCloudFileAlreadyConnected = 378;
constexpr std::uint32_t kErrorCloudFileInvalidRequest = 380;
constexpr std::uint32_t kErrorCloudFileNotUnderSyncRoot = 389;
constexpr std::uint32_t kErrorNoUnicodeTranslation = 1113;
constexpr std::uint32_t kErrorInvalidWindowHandle = 1400;
constexpr std::uint32_t kErrorCannotFindWindowClass = 1407;
constexpr std::uint32_t kErrorClassAlreadyExists = 1410;

// The HRESULT_FROM_WIN32 rule: 0 and negative values stay, a positive v becomes 0x80070000 | (v & 0xFFFF).
constexpr HResult hresultFromWin32(std::int32_t code)
{
    // The OR is done unsigned and the cast then makes the result negative, so `< 0` tests work:
    // 234 (0xEA) becomes 0x800700EA. Without the first case, success (0) would turn into a
    // failure.
    return code <= 0 ? code : static_cast<HResult>(0x80070000u | (static_cast<std::uint32_t>(code) & 0xFFFFu));
}

// NtStatus values go into the completionStatus of a transfer; they are a different numbering from
// the HResult that the functions return.
constexpr NtStatus kStatusSuccess = 0;
constexpr NtStatus kStatusInvalidParameter = static_cast<NtStatus>(0xC000000D);
constexpr NtStatus kStatusCloudFileUnsuccessful = static_cast<NtStatus>(0xC000CF12);

// Cloud Files flags and enumerations.
constexpr std::uint32_t kCfRegisterFlagUpdate = 1;
constexpr std::uint32_t kCfConnectFlagRequireProcessInfo = 2;
constexpr std::uint32_t kCfConnectFlagRequireFullFilePath = 4;
constexpr std::uint32_t kCfCallbackTypeFetchData = 0;
constexpr std::uint32_t kCfCallbackTypeCancelFetchData = 2;
// Marks the end of a callback table; see CfCallbackRegistration.
constexpr std::uint32_t kCfCallbackTypeNone = 0xFFFFFFFF;
constexpr std::uint16_t kCfHydrationPolicyPartial = 0;
constexpr std::uint16_t kCfPopulationPolicyFull = 2;
constexpr std::uint32_t kCfInSyncPolicyTrackAll = 0x00FFFFFF;
constexpr std::uint32_t kCfCreateFlagNone = 0;
// Not interchangeable with kCfConvertFlagMarkInSync: the meaning is alike, but the bit is 2 here
// and 1 there.
constexpr std::uint32_t kCfPlaceholderCreateFlagMarkInSync = 2;
constexpr std::uint32_t kCfInSyncStateNotInSync = 0;
constexpr std::uint32_t kCfInSyncStateInSync = 1;
constexpr std::uint32_t kCfSetInSyncFlagNone = 0;
constexpr std::uint32_t kCfOpenFileFlagExclusive = 1;
constexpr std::uint32_t kCfOpenFileFlagWriteAccess = 2;
constexpr std::uint32_t kCfPlaceholderInfoStandard = 1;
constexpr std::uint32_t kCfConvertFlagMarkInSync = 1;
constexpr std::uint32_t kCfDehydrateFlagNone = 0;
constexpr std::uint32_t kCfOperationTypeTransferData = 0;
// Offset and length of a transfer must be multiples of this, except for the length that reaches
// the end of the file: 10000 bytes may go as 4096 + 4096 + 1808.
constexpr std::int64_t kCfTransferAlignment = 4096;
constexpr std::uint32_t kCfMaxFileIdentityLength = 4096;

// Win32 flags.
constexpr std::uint32_t kFileAttributeNormal = 0x80;
constexpr std::uint32_t kFileWriteAttributes = 0x100;
constexpr std::uint32_t kFileShareRead = 1;
constexpr std::uint32_t kFileShareWrite = 2;
constexpr std::uint32_t kFileShareDelete = 4;
constexpr std::uint32_t kOpenExisting = 3;
// CreateFileW opens a directory only with this flag.
constexpr std::uint32_t kFileFlagBackupSemantics = 0x02000000;
constexpr std::uint32_t kFormatMessageAllocateBuffer = 0x100;
// Leaves marks such as %1 in a system message as they are, instead of looking for arguments to
// fill them.
constexpr std::uint32_t kFormatMessageIgnoreInserts = 0x200;
constexpr std::uint32_t kFormatMessageFromSystem = 0x1000;
constexpr std::uint32_t kCodePageUtf8 = 65001;
// Makes the conversion fail on malformed UTF-8 instead of substituting characters.
constexpr std::uint32_t kMbErrInvalidChars = 8;
// Start of the range Windows leaves to applications for private window messages.
constexpr std::uint32_t kWmApp = 0x8000;

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    bool operator==(const Guid&) const = default;
};

// 72 comes from the padding: the first length and each lone 32-bit field before a pointer fill 8
// bytes, `providerId` starts at 52 and ends at 68, and the total rounds up to 72. Adding or moving
// a field breaks that number.
struct CfSyncRegistration {
    std::uint32_t structSize = 0; // 72
    const char16_t* providerName = nullptr;
    const char16_t* providerVersion = nullptr;
    const void* syncRootIdentity = nullptr;
    std::uint32_t syncRootIdentityLength = 0;
    const void* fileIdentity = nullptr;
    std::uint32_t fileIdentityLength = 0;
    Guid providerId;
};

struct CfHydrationPolicy {
    std::uint16_t primary = 0;
    std::uint16_t modifier = 0;
};

struct CfPopulationPolicy {
    std::uint16_t primary = 0;
    std::uint16_t modifier = 0;
};

struct CfSyncPolicies {
    std::uint32_t structSize = 0; // 24
    CfHydrationPolicy hydration;
    CfPopulationPolicy population;
    std::uint32_t inSync = 0;
    std::uint32_t hardLink = 0;
    std::uint32_t placeholderManagement = 0;
};

// The pointers belong to the system and serve during the callback only; copy whatever is needed
// later, as OnFetchData does with the path.
struct CfCallbackInfo {
    std::uint32_t structSize = 0;
    std::int64_t connectionKey = 0;
    void* callbackContext = nullptr;
    const char16_t* volumeGuidName = nullptr;
    const char16_t* volumeDosName = nullptr;
    std::int64_t transferKey = 0;
    const char16_t* normalizedPath = nullptr;
    const void* fileIdentity = nullptr;
    std::uint32_t fileIdentityLength = 0;
    std::int64_t fileSize = 0;
    std::int64_t requestKey = 0;
};

// The required range has to be delivered for the waiting read to go on; the optional one is merely
// a hint at what may be sent along.
struct CfFetchDataParameters {
    std::uint32_t flags = 0;
    std::int64_t requiredFileOffset = 0;
    std::int64_t requiredLength = 0;
    std::int64_t optionalFileOffset = 0;
    std::int64_t optionalLength = 0;
};

struct CfCancelParameters {
    std::uint32_t flags = 0;
    std::int64_t fileOffset = 0;
    std::int64_t length = 0;
};

// The type under which a callback was registered tells which member is meaningful.
struct CfCallbackParameters {
    std::uint32_t paramSize = 0;
    CfFetchDataParameters fetchData;
    CfCancelParameters cancel;
};

using CfCallback = void (*)(const CfCallbackInfo* info, const CfCallbackParameters* parameters);

// A default-constructed entry is the terminator of a table.
struct CfCallbackRegistration {
    std::uint32_t type = kCfCallbackTypeNone;
    CfCallback callback = nullptr;
};

struct CfFsMetadata {
    std::int64_t creationTime = 0;
    std::int64_t lastAccessTime = 0;
    std::int64_t lastWriteTime = 0;
    std::int64_t changeTime = 0;
    std::uint32_t fileAttributes = 0;
    std::int64_t fileSize = 0;
};

struct CfPlaceholderCreateInfo {
    const char16_t* relativeFileName = nullptr;
    CfFsMetadata fsMetadata;
    const void* fileIdentity = nullptr;
    std::uint32_t fileIdentityLength = 0;
    std::uint32_t flags = 0;
    // Outcome for this one entry, which can be a failure even when the call itself succeeds.
    HResult result = 0; // written by the system
    std::int64_t createUsn = 0;
};

struct CfOperationInfo {
    std::uint32_t structSize = 0; // 48
    std::uint32_t type = 0;
    std::int64_t connectionKey = 0;
    std::int64_t transferKey = 0;
    const void* correlationVector = nullptr;
    const void* syncStatus = nullptr;
    std::int64_t requestKey = 0;
};

// Carries either data, with status 0 and a buffer, or a failure, with an error status and no
// buffer; the range is given in both cases.
struct CfTransferDataParameters {
    std::uint32_t flags = 0;
    NtStatus completionStatus = 0;
    const void* buffer = nullptr;
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

struct CfOperationParameters {
    // 4 bytes, 4 of padding and the 32 of transferData.
    std::uint32_t paramSize = 0; // 40
    CfTransferDataParameters transferData;
};

// The standard placeholder information: a fixed header followed by the file identity.
struct CfPlaceholderStandardInfo {
    std::int64_t onDiskDataSize = 0;
    std::int64_t validatedDataSize = 0;
    std::int64_t modifiedDataSize = 0;
    std::int64_t propertiesSize = 0;
    std::uint32_t pinState = 0;
    std::uint32_t inSyncState = 0;
    std::int64_t fileId = 0;
    std::int64_t syncRootFileId = 0;
    std::uint32_t fileIdentityLength = 0;
    // First byte of an identity that runs on for fileIdentityLength bytes. It sits at offset 60
    // while sizeof is 64, so a buffer of sizeof bytes holds 4 identity bytes.
    std::uint8_t fileIdentity[1] = {};
};

struct WndClassExW {
    std::uint32_t cbSize = 0; // 80
    std::uint32_t style = 0;
    WindowProc windowProc = nullptr;
    std::int32_t classExtra = 0;
    std::int32_t windowExtra = 0;
    ModuleHandle instance = nullptr;
    void* icon = nullptr;
    void* cursor = nullptr;
    void* background = nullptr;
    const char16_t* menuName = nullptr;
    const char16_t* className = nullptr;
    void* smallIcon = nullptr;
};

struct OsVersionInfoW {
    std::uint32_t osVersionInfoSize = 0; // 276
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    char16_t csdVersion[128] = {};
};
// Five 32-bit fields and 128 two-byte characters, 20 + 256. With no pointers inside, the size is
// the same on 32-bit and 64-bit builds.
static_assert(sizeof(OsVersionInfoW) == 276);

using RtlGetVersionProc = NtStatus (*)(OsVersionInfoW* versionInformation);

} // namespace korvane::cloud_files
