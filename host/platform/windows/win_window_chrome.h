#pragma once

#include <windows.h>

namespace brakenvale::host::windows {

// Asks the desktop window manager for a dark title bar (attribute 20 set to 1).
bool setDarkTitleBar(HWND window);
// Lets the caption and borders scale with the monitor where the system offers it.
void enableNonClientDpiScaling(HWND window);
// The window's DPI; 96 when the window reports none.
unsigned dpiForWindow(HWND window);

} // namespace brakenvale::host::windows
