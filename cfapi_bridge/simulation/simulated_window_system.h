#pragma once

#include "platform/cloud_files_types.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace korvane::cloud_files {

// Window classes, message-only windows and their posted messages. Posting works from any thread;
// the owner of the platform thread delivers the queued messages to the window procedures by
// calling pumpMessages(), which is how work posted from callback threads reaches that thread.
class SimulatedWindowSystem {
public:
    struct CreatedWindow {
        std::uint32_t exStyle = 0;
        std::u16string className;
        std::u16string windowName;
        std::uint32_t style = 0;
        int x = 0, y = 0, width = 0, height = 0;
        WindowHandle parent = nullptr;
        void* menu = nullptr;
        ModuleHandle instance = nullptr;
        void* param = nullptr;
    };

    // Answers the class atom, 0 when refused; `error` receives the Win32 error.
    std::uint16_t registerClass(const WndClassExW* windowClass, std::uint32_t& error);
    WindowHandle createWindow(const CreatedWindow& request, std::uint32_t& error);
    bool destroyWindow(WindowHandle window, std::uint32_t& error);
    bool postMessage(
        WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, std::uint32_t& error);

    // Delivers every queued message (and those posted meanwhile) on the calling thread; answers the
    // number delivered. Messages of destroyed windows are dropped.
    int pumpMessages();
    std::size_t queuedMessages() const;
    bool windowExists(WindowHandle window) const;
    std::size_t windowCount() const;

    // Test hook: the next posts wait inside PostMessageW until released.
    void holdPosts();
    void waitForHeldPost();
    void releasePosts();

private:
    struct Posted {
        WindowHandle window;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_holdChanged;
    std::map<std::u16string, WindowProc> m_classes;
    std::map<WindowHandle, WindowProc> m_windows;
    std::deque<Posted> m_queue;
    std::uintptr_t m_nextWindow = 0x10000;
    std::uint16_t m_nextAtom = 0xC000;
    bool m_holdPosts = false;
    int m_heldPosts = 0;
};

} // namespace korvane::cloud_files
