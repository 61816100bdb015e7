/*
 * Asks ntdll for the running version and answers false when the module, the function or the
 * version can't be obtained.
 */
#include "plugin/version_check.h"

#include "platform/win32_api.h"

namespace korvane::virtual_files_windows {

using namespace cloud_files;

bool IsCloudFilesSupported(Win32Api& win32)
{
    ModuleHandle ntdll = win32.GetModuleHandleW(u"ntdll.dll");
    if (!ntdll)
        return false;
    auto getVersion = reinterpret_cast<RtlGetVersionProc>(win32.GetProcAddress(ntdll, "RtlGetVersion"));
    if (!getVersion)
        return false;
    OsVersionInfoW info {};
    info.osVersionInfoSize = 276;
    if (getVersion(&info) != 0)
        return false;
    // Build 16299 of version 10 passes and 16298 does not; a higher major version passes whatever
    // its build.
    return info.majorVersion > 10 || (info.majorVersion == 10 && info.buildNumber > 16298);
}

} // namespace korvane::virtual_files_windows
