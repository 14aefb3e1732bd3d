#pragma once

#include <string>

namespace brakenvale::host::windows {

// App Installer and Store updates through the Windows Runtime (C++/WinRT; MSVC only). Each
// call blocks until the system answers and runs on a worker thread in the multi-threaded
// apartment. A Windows Runtime failure that a step does not absorb is reported through
// `runtimeError` with the system's message.
struct PackageUpdateAnswer {
    std::wstring availability = L"none";
    std::wstring source = L"none";
    bool updateReady = false;
};

struct RuntimeError {
    bool failed = false;
    std::wstring message;
};

PackageUpdateAnswer checkForPackageUpdate(const std::wstring& fullName, void* mainWindow, RuntimeError& runtimeError);
bool downloadPackageUpdate(const std::wstring& appInstallerUrl, void* mainWindow, RuntimeError& runtimeError);

} // namespace brakenvale::host::windows
