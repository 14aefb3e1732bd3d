/*
 * Finds the framework's library and its entry point at run time, so the program has no link-time
 * dependency on it.
 */
#include "host/platform/windows/win_sparkle.h"

#include <windows.h>

namespace brakenvale::host::windows {

bool loadWinSparkle(const wchar_t* company, const wchar_t* application, const wchar_t* version) {
    HMODULE library = LoadLibraryW(L"WinSparkle.dll");
    if (!library)
        return false;
    using SetAppDetails = void(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*);
    auto set = reinterpret_cast<SetAppDetails>(
        reinterpret_cast<void*>(GetProcAddress(library, "win_sparkle_set_app_details")));
    if (!set)
        return false;
    set(company, application, version);
    // The entry point returns nothing, so true means that the details were handed over, not that
    // they were accepted.
    return true;
}

} // namespace brakenvale::host::windows
