/*
 * Wraps the Win32 calls that prepare the process, and turns HRESULT and BOOL results into bool
 * where the caller may need them. The functions share no state, so the order and the pairing of
 * the COM calls rest with the caller.
 */
#include "host/platform/windows/win_process_setup.h"

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <cstdio>
#include <io.h>

namespace brakenvale::host::windows {

bool setApplicationUserModelId(const wchar_t* id) { return SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(id)); }

void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // Reached only when the parent has no console to share. Without a debugger no console window
    // is opened.
    if (!IsDebuggerPresent() || !AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    // Unbuffered, so that text shows at once and is not lost in a buffer if the process dies.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

// S_FALSE, for a thread already initialised in this mode, also counts as success and also needs
// its CoUninitialize. A thread in another apartment mode gives false and must not be balanced.
bool initializeComApartment() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

void uninitializeComApartment() { CoUninitialize(); }

void enablePerMonitorDpiAwareness() {
    // Absent before Windows 10 1703; looked up so that the program still starts there.
    using SetAwareness = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    // Takes no reference on the module, so there is nothing to release.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        return;
    auto set = reinterpret_cast<SetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set)
        set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

bool registerApplicationRestart() { return SUCCEEDED(RegisterApplicationRestart(nullptr, 0)); }

} // namespace brakenvale::host::windows
