/*
 * Keeps classes, windows and one message queue under a single mutex. A class must be registered
 * before a window of it is created, and a post needs a live window. Posting only queues; the
 * procedure runs later, on the thread that calls pumpMessages. For tests, holdPosts parks posting
 * threads on a condition variable until releasePosts.
 */
#include "simulation/simulated_window_system.h"

namespace korvane::cloud_files {

std::uint16_t SimulatedWindowSystem::registerClass(const WndClassExW* windowClass, std::uint32_t& error)
{
    if (!windowClass || windowClass->cbSize != 80 || !windowClass->className || !windowClass->windowProc) {
        error = kErrorInvalidParameter;
        return 0;
    }
    std::lock_guard lock(m_mutex);
    // emplace leaves an existing entry alone, so a repeated name keeps its first procedure and
    // uses up no atom.
    if (!m_classes.emplace(windowClass->className, windowClass->windowProc).second) {
        error = kErrorClassAlreadyExists;
        return 0;
    }
    return m_nextAtom++;
}

WindowHandle SimulatedWindowSystem::createWindow(const CreatedWindow& request, std::uint32_t& error)
{
    std::lock_guard lock(m_mutex);
    auto found = m_classes.find(request.className);
    if (found == m_classes.end()) {
        error = kErrorCannotFindWindowClass;
        return nullptr;
    }
    auto* window = reinterpret_cast<WindowHandle>(m_nextWindow);
    m_nextWindow += 0x10;
    // The window keeps its own copy of the procedure, so delivery needs no class lookup.
    m_windows.emplace(window, found->second);
    return window;
}

bool SimulatedWindowSystem::destroyWindow(WindowHandle window, std::uint32_t& error)
{
    std::lock_guard lock(m_mutex);
    if (m_windows.erase(window) == 0) {
        error = kErrorInvalidWindowHandle;
        return false;
    }
    return true;
}

bool SimulatedWindowSystem::postMessage(
    WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, std::uint32_t& error)
{
    std::unique_lock lock(m_mutex);
    if (m_holdPosts) {
        ++m_heldPosts;
        m_holdChanged.notify_all();
        // Waiting gives up the mutex, so pumping and releasePosts can proceed. The count was
        // raised first to let waitForHeldPost see this thread.
        m_holdChanged.wait(lock, [this] { return !m_holdPosts; });
        --m_heldPosts;
    }
    // Checked after the wait, because the window may have been destroyed while the post was held.
    if (m_windows.count(window) == 0) {
        error = kErrorInvalidWindowHandle;
        return false;
    }
    m_queue.push_back(Posted { window, message, wParam, lParam });
    return true;
}

int SimulatedWindowSystem::pumpMessages()
{
    int delivered = 0;
    for (;;) {
        Posted posted {};
        WindowProc procedure = nullptr;
        {
            // The lock covers only the taking of one message. The procedure runs without it, since
            // it may post or destroy windows, which would lock this non-recursive mutex again.
            std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                return delivered;
            posted = m_queue.front();
            m_queue.pop_front();
            auto found = m_windows.find(posted.window);
            // Not counted: three messages, one for a destroyed window, give 2.
            if (found == m_windows.end())
                continue;
            procedure = found->second;
        }
        procedure(posted.window, posted.message, posted.wParam, posted.lParam);
        ++delivered;
    }
}

std::size_t SimulatedWindowSystem::queuedMessages() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

bool SimulatedWindowSystem::windowExists(WindowHandle window) const
{
    std::lock_guard lock(m_mutex);
    return m_windows.count(window) > 0;
}

std::size_t SimulatedWindowSystem::windowCount() const
{
    std::lock_guard lock(m_mutex);
    return m_windows.size();
}

void SimulatedWindowSystem::holdPosts()
{
    std::lock_guard lock(m_mutex);
    m_holdPosts = true;
}

void SimulatedWindowSystem::waitForHeldPost()
{
    std::unique_lock lock(m_mutex);
    // Returns at once if a post is already held.
    m_holdChanged.wait(lock, [this] { return m_heldPosts > 0; });
}

void SimulatedWindowSystem::releasePosts()
{
    std::lock_guard lock(m_mutex);
    m_holdPosts = false;
    m_holdChanged.notify_all();
}

} // namespace korvane::cloud_files
