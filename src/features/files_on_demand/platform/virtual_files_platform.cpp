/*
 * Keeps one process-wide platform object, built on first use as a MethodChannelVirtualFiles, and
 * lets it be replaced only by an object that stores this interface's own token.
 */
#include "features/files_on_demand/platform/virtual_files_platform.h"

#include "features/files_on_demand/platform/method_channel_virtual_files.h"

namespace korvane {

namespace {

std::unique_ptr<VirtualFilesPlatform>& currentInstance()
{
    static std::unique_ptr<VirtualFilesPlatform> instance;
    return instance;
}

} // namespace

const void* VirtualFilesPlatform::interfaceToken()
{
    // Only the address counts: a static keeps one address for the whole run, so comparing pointers
    // identifies the interface.
    static const char token = 0;
    return &token;
}

VirtualFilesPlatform::VirtualFilesPlatform()
    : m_token(interfaceToken())
{
}

VirtualFilesPlatform& VirtualFilesPlatform::instance()
{
    auto& current = currentInstance();
    if (!current)
        current = std::make_unique<MethodChannelVirtualFiles>();
    return *current;
}

bool VirtualFilesPlatform::setInstance(std::unique_ptr<VirtualFilesPlatform> platform)
{
    if (!platform || platform->m_token != interfaceToken())
        return false;
    // The previous instance is destroyed here, so references taken from instance() earlier must
    // not be used afterwards.
    currentInstance() = std::move(platform);
    return true;
}

} // namespace korvane
