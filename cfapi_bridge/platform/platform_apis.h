#pragma once

namespace korvane::cloud_files {

class CloudFilesApi;
class Win32Api;

// The platform services a host lends to the plug-in through the registrar's platform pointer.
struct PlatformApis {
    CloudFilesApi* cloudFiles = nullptr;
    Win32Api* win32 = nullptr;
};

} // namespace korvane::cloud_files
