/*
 * Looks for and downloads package updates by asking App Installer first and the Store second. Both
 * entry points join the multi-threaded apartment, then block on each asynchronous call with get().
 * A Windows Runtime error inside one step is absorbed there, so a failing App Installer still
 * leaves the Store its turn. The check reports which of the two has the update, while the download
 * tells only whether one of them succeeded.
 */
#include "host/platform/windows/win_package_updates.h"

#include <windows.h>

#include <shobjidl_core.h>

#include <winrt/Windows.ApplicationModel.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Management.Deployment.h>
#include <winrt/Windows.Services.Store.h>

namespace brakenvale::host::windows {
namespace {

using namespace winrt;
using namespace winrt::Windows::Management::Deployment;
using namespace winrt::Windows::Services::Store;

// Turns the numeric availability into the text that the check compares and passes on. Numbers
// outside 1 to 4, 0 among them, become "unknown".
std::wstring availabilityText(int32_t value) {
    switch (value) {
    case 1: return L"none";
    case 2: return L"available";
    case 3: return L"required";
    case 4: return L"error";
    default: return L"unknown";
    }
}

StoreContext storeContext(void* mainWindow) {
    StoreContext context = StoreContext::GetDefault();
    // A desktop program has to name an owner window before the Store can show dialogs over it; a
    // null window skips that step.
    if (mainWindow) {
        if (auto init = context.try_as<IInitializeWithWindow>())
            init->Initialize(static_cast<HWND>(mainWindow));
    }
    return context;
}

} // namespace

PackageUpdateAnswer checkForPackageUpdate(const std::wstring& fullName, void* mainWindow, RuntimeError& runtimeError) {
    PackageUpdateAnswer answer;
    try {
        init_apartment(apartment_type::multi_threaded);
    } catch (const hresult_error&) {
        // Already in an apartment: the calls below work there as well.
    }
    try {
        try {
            PackageManager manager;
            // The empty user ID stands for the current user. A null package means that no such
            // package was found, and the Store is asked directly.
            auto package = manager.FindPackageForUser(L"", fullName);
            if (package) {
                const auto result = package.CheckUpdateAvailabilityAsync().get();
                answer.availability = availabilityText(static_cast<int32_t>(result.Availability()));
                // Only these two texts end the check here. With "none", "error" or "unknown" the
                // text is kept, the source stays "none" and the Store is asked.
                if (answer.availability == L"available" || answer.availability == L"required") {
                    answer.source = L"appinstaller";
                    answer.updateReady = true;
                    return answer;
                }
            }
        } catch (const hresult_error&) {
            // The App Installer step ends; the Store is asked next.
        }
        try {
            auto updates = storeContext(mainWindow).GetAppAndOptionalStorePackageUpdatesAsync().get();
            // An empty Store list leaves the App Installer's answer in place: a value of 4 there
            // ends as "error", source "none" and updateReady false.
            if (updates.Size() > 0) {
                answer.availability = L"available";
                answer.source = L"store";
                answer.updateReady = true;
            }
        } catch (const hresult_error&) {
        }
    } catch (const hresult_error& error) {
        runtimeError = {true, std::wstring(error.message())};
    }
    return answer;
}

bool downloadPackageUpdate(const std::wstring& appInstallerUrl, void* mainWindow, RuntimeError& runtimeError) {
    try {
        init_apartment(apartment_type::multi_threaded);
    } catch (const hresult_error&) {
    }
    try {
        // An empty address goes straight to the Store, as does a package that was not registered
        // or an address that does not parse.
        if (!appInstallerUrl.empty()) {
            try {
                PackageManager manager;
                winrt::Windows::Foundation::Uri uri(appInstallerUrl);
                const auto result =
                    manager.AddPackageByAppInstallerFileAsync(uri, AddPackageByAppInstallerOptions::None, nullptr).get();
                if (result.IsRegistered())
                    return true;
            } catch (const hresult_error&) {
            }
        }
        try {
            auto context = storeContext(mainWindow);
            auto updates = context.GetAppAndOptionalStorePackageUpdatesAsync().get();
            if (updates.Size() == 0)
                return false;
            const auto result = context.RequestDownloadStorePackageUpdatesAsync(updates).get();
            const auto state = result.OverallState();
            // Deploying counts as success because that state comes after the download; a cancelled
            // or failed request gives false.
            return state == StorePackageUpdateState::Deploying || state == StorePackageUpdateState::Completed;
        } catch (const hresult_error&) {
            return false;
        }
    } catch (const hresult_error& error) {
        runtimeError = {true, std::wstring(error.message())};
    }
    return false;
}

} // namespace brakenvale::host::windows
