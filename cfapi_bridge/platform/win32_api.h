#pragma once

#include "platform/cloud_files_types.h"

namespace korvane::cloud_files {

// The KERNEL32 and USER32 services the plug-in imports, with the system's argument conventions.
class Win32Api {
public:
    virtual ~Win32Api() = default;

    virtual bool CreateDirectoryW(const char16_t* path, const void* securityAttributes) = 0;
    virtual Handle CreateFileW(const char16_t* fileName, std::uint32_t desiredAccess, std::uint32_t shareMode,
        const void* securityAttributes, std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes,
        Handle templateFile)
        = 0;
    virtual bool CloseHandle(Handle handle) = 0;
    virtual std::uint32_t GetLastError() = 0;
    virtual ModuleHandle GetModuleHandleW(const char16_t* moduleName) = 0;
    virtual FarProc GetProcAddress(ModuleHandle module, const char* procName) = 0;
    // With the allocate-buffer flag, `buffer` is really a char16_t** that receives a block to free
    // with LocalFree; answers the number of characters, 0 when there is no text.
    virtual std::uint32_t FormatMessageW(std::uint32_t flags, const void* source, std::uint32_t messageId,
        std::uint32_t languageId, char16_t* buffer, std::uint32_t size, void* arguments)
        = 0;
    virtual void* LocalFree(void* memory) = 0;
    virtual int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* multiByte,
        int multiByteLength, char16_t* wide, int wideLength)
        = 0;
    virtual int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const char16_t* wide, int wideLength,
        char* multiByte, int multiByteLength, const char* defaultChar, bool* usedDefaultChar)
        = 0;
    virtual std::uint16_t RegisterClassExW(const WndClassExW* windowClass) = 0;
    virtual WindowHandle CreateWindowExW(std::uint32_t exStyle, const char16_t* className, const char16_t* windowName,
        std::uint32_t style, int x, int y, int width, int height, WindowHandle parent, void* menu,
        ModuleHandle instance, void* param)
        = 0;
    virtual std::intptr_t DefWindowProcW(
        WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        = 0;
    // May be called from any thread.
    virtual bool PostMessageW(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
        = 0;
    virtual bool DestroyWindow(WindowHandle window) = 0;
};

} // namespace korvane::cloud_files
