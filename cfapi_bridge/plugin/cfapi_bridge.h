#pragma once

#include "embedder/encodable_value.h"
#include "embedder/method_call.h"
#include "embedder/method_channel.h"
#include "embedder/method_result.h"
#include "embedder/plugin.h"
#include "platform/cloud_files_types.h"
#include "platform/platform_apis.h"
#include "plugin/pending_fetch.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace korvane::cloud_files {
class CloudFilesApi;
class Win32Api;
} // namespace korvane::cloud_files

namespace korvane::virtual_files_windows {

// The native side of files on demand: serves "korvane/vfs" with the sync-root, placeholder and
// data-transfer methods, and hands the system's data requests, which arrive on system threads, to
// the platform thread through a message-only window, from where they are announced with
// "onFetchData". One instance per registration; the latest is the one the callbacks reach.
//
// The platform is what the host lends; a host that lends none, or only part of it, gets a plug-in
// that touches nothing: "isSupported" answers false and every other method "UNSUPPORTED".
class CfapiBridge : public embedder::Plugin {
public:
    static constexpr const char* kChannelName = "korvane/vfs";

    CfapiBridge(std::unique_ptr<embedder::MethodChannel> channel, cloud_files::PlatformApis platform);
    ~CfapiBridge() override;
    CfapiBridge(const CfapiBridge&) = delete;
    CfapiBridge& operator=(const CfapiBridge&) = delete;

    embedder::MethodChannel* channel() const { return m_channel.get(); }
    void HandleMethodCall(const embedder::MethodCall& call, std::unique_ptr<embedder::MethodResult> result);

private:
    struct AnnouncedFetch {
        std::int64_t connectionKey = 0;
        std::int64_t transferKey = 0;
        std::int64_t requiredOffset = 0;
        std::int64_t requiredLength = 0;
        std::u16string path;
    };

    static std::intptr_t WindowProc(
        cloud_files::WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    static void OnFetchData(
        const cloud_files::CfCallbackInfo* info, const cloud_files::CfCallbackParameters* parameters);
    static void OnCancelFetchData(
        const cloud_files::CfCallbackInfo* info, const cloud_files::CfCallbackParameters* parameters);

    using Handler = void (CfapiBridge::*)(const embedder::EncodableMap&, embedder::MethodResult&);
    static Handler HandlerOf(const std::string& method);

    bool HasPlatform() const { return m_cloudFiles && m_win32; }
    void DrainFetchQueue();
    void Dispatch(const std::string& method, const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void IsSupported(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void RegisterSyncRoot(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void UnregisterSyncRoot(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void SetPlaceholder(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void NotifyHydrated(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void Dehydrate(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void TransferData(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void FailFetch(const embedder::EncodableMap& arguments, embedder::MethodResult& result);
    void CompleteAsFailed(const AnnouncedFetch& fetch);
    std::optional<AnnouncedFetch> TakeAnnounced(std::int64_t requestId);
    std::string Describe(cloud_files::HResult code);

    std::unique_ptr<embedder::MethodChannel> m_channel;
    std::int64_t m_connectionKey = 0;
    bool m_connected = false;
    std::u16string m_rootPath;
    cloud_files::WindowHandle m_window = nullptr;
    std::deque<PendingFetch> m_queue;
    std::map<std::int64_t, AnnouncedFetch> m_announced;
    std::mutex m_mutex; // guards m_queue, m_announced and m_nextRequestId
    std::int64_t m_nextRequestId = 1;
    // Both set, or both null when the host lent no complete platform: then the object makes no
    // window, never becomes the current instance, and Dispatch runs no handler.
    cloud_files::CloudFilesApi* m_cloudFiles = nullptr;
    cloud_files::Win32Api* m_win32 = nullptr;
};

} // namespace korvane::virtual_files_windows
