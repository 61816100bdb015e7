#pragma once

#include "platform/cloud_files_types.h"
#include "platform/win32_api.h"
#include "simulation/simulated_window_system.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace korvane::cloud_files {

class CallJournal;
class ScriptedResults;

// The Win32 services of the simulated system: folders and files on the real disk, the process's
// handle table (shared with the Cloud Files part, whose protected handles live there too), the
// last error per thread, the ntdll version query, system message texts with their allocated
// buffers, UTF-8/UTF-16 conversion, and the window system pumped by the platform thread.
// Thread-safe; takes no lock of the Cloud Files part.
class SimulatedWin32Api : public Win32Api {
public:
    struct OpenFile {
        std::string path;
        bool isProtected = false; // opened by CfOpenFileWithOplock, closed only by CfCloseHandle
    };

    SimulatedWin32Api(CallJournal& journal, ScriptedResults& scripted);
    ~SimulatedWin32Api() override;
    SimulatedWin32Api(const SimulatedWin32Api&) = delete;
    SimulatedWin32Api& operator=(const SimulatedWin32Api&) = delete;

    SimulatedWindowSystem& windows() { return m_windows; }
    int pumpMessages() { return m_windows.pumpMessages(); }

    void setMessageText(std::uint32_t code, std::u16string text);
    void removeMessageText(std::uint32_t code);
    // The simulated system's version is one per process, as the system's is.
    static void setOsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build);
    static void setRtlGetVersionStatus(NtStatus status);
    void setNtdllAvailable(bool available);
    void setRtlGetVersionExported(bool exported);

    // The handle table.
    Handle openHandle(OpenFile file);
    std::optional<OpenFile> findHandle(Handle handle) const;
    bool hasProtectedHandle(const std::string& path) const;
    void closeProtectedHandle(Handle handle);
    std::size_t openHandles() const;
    std::size_t outstandingAllocations() const;

    // Win32Api
    bool CreateDirectoryW(const char16_t* path, const void* securityAttributes) override;
    Handle CreateFileW(const char16_t* fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
        const void* securityAttributes, std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
        Handle templateFile) override;
    bool CloseHandle(Handle handle) override;
    std::uint32_t GetLastError() override;
    ModuleHandle GetModuleHandleW(const char16_t* moduleName) override;
    FarProc GetProcAddress(ModuleHandle module, const char* procName) override;
    std::uint32_t FormatMessageW(std::uint32_t flags, const void* source, std::uint32_t messageId,
        std::uint32_t languageId, char16_t* buffer, std::uint32_t size, void* arguments) override;
    void* LocalFree(void* memory) override;
    int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* multiByte, int multiByteLength,
        char16_t* wide, int wideLength) override;
    int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const char16_t* wide, int wideLength,
        char* multiByte, int multiByteLength, const char* defaultChar, bool* usedDefaultChar) override;
    std::uint16_t RegisterClassExW(const WndClassExW* windowClass) override;
    WindowHandle CreateWindowExW(std::uint32_t exStyle, const char16_t* className, const char16_t* windowName,
        std::uint32_t style, int x, int y, int width, int height, WindowHandle parent, void* menu,
        ModuleHandle instance, void* param) override;
    std::intptr_t DefWindowProcW(
        WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool PostMessageW(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool DestroyWindow(WindowHandle window) override;

private:
    CallJournal& m_journal;
    ScriptedResults& m_scripted;
    SimulatedWindowSystem m_windows;

    mutable std::mutex m_mutex; // guards everything below
    std::map<std::uint32_t, std::u16string> m_messageTexts;
    bool m_ntdllAvailable = true;
    bool m_rtlGetVersionExported = true;
    std::map<Handle, OpenFile> m_handles;
    std::uintptr_t m_nextHandle = 0x4000;
    std::set<void*> m_allocations;
};

} // namespace korvane::cloud_files
