#pragma once

#include <memory>

namespace korvane {

// The platform interface of files on demand. One process-wide instance, a MethodChannelVirtualFiles
// until a platform installs its own. Only objects built through this interface's constructor with
// its own token are accepted as the instance. No operation of it is used in this system.
class VirtualFilesPlatform {
public:
    virtual ~VirtualFilesPlatform() = default;

    // Created on first read.
    static VirtualFilesPlatform& instance();
    // Refuses (false, instance unchanged) an object not created with the interface's token.
    static bool setInstance(std::unique_ptr<VirtualFilesPlatform> platform);

protected:
    VirtualFilesPlatform();
    // For implementations that bring a token of their own; such objects are refused as the instance.
    explicit VirtualFilesPlatform(const void* token)
        : m_token(token)
    {
    }

private:
    static const void* interfaceToken();

    const void* m_token;
};

} // namespace korvane
