/*
 * Adjusts a native window's frame and reads its DPI through the desktop window manager and user32.
 */
#include "host/platform/windows/win_window_chrome.h"

#include <dwmapi.h>

namespace brakenvale::host::windows {
namespace {
constexpr DWORD useImmersiveDarkMode = 20;
}

bool setDarkTitleBar(HWND window) {
    if (!window)
        return false;
    const BOOL dark = TRUE;
    // A system that does not know the attribute fails the call, which becomes false.
    return SUCCEEDED(DwmSetWindowAttribute(window, useImmersiveDarkMode, &dark, sizeof dark));
}

void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using Enable = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<Enable>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    // Gives back the reference LoadLibraryW took.
    FreeLibrary(user32);
}

unsigned dpiForWindow(HWND window) {
    const UINT dpi = window ? GetDpiForWindow(window) : 0;
    // 96 is the 100 % scale; a window at 150 % reports 144, which passes through.
    return dpi == 0 ? 96u : dpi;
}

} // namespace brakenvale::host::windows
