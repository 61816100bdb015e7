#pragma once

namespace korvane::cloud_files {
class Win32Api;
}

namespace korvane::virtual_files_windows {

// The Cloud Files API needs Windows 10 build 16299 (version 1709) or later; the version comes from
// RtlGetVersion, looked up at run time, which unlike the documented calls is not shimmed.
bool IsCloudFilesSupported(cloud_files::Win32Api& win32);

} // namespace korvane::virtual_files_windows
