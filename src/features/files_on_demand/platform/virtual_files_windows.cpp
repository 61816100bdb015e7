/*
 * Installs a Windows object that setInstance() accepts, because default construction gives it the
 * interface's token.
 */
#include "features/files_on_demand/platform/virtual_files_windows.h"

namespace korvane {

void VirtualFilesWindows::registerWith()
{
    VirtualFilesPlatform::setInstance(std::make_unique<VirtualFilesWindows>());
}

} // namespace korvane
