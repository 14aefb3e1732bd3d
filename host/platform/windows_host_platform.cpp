// The host's system services on Windows: the plain Win32 layer in platform/windows behind the
// host's interfaces. Built only on Windows.
#include "host/host_logging.h"
#include "host/platform/host_platform.h"
#include "host/platform/windows/win_package_identity.h"
#include "host/platform/windows/win_package_updates.h"
#include "host/platform/windows/win_process_setup.h"
#include "host/platform/windows/win_sound_player.h"
#include "host/platform/windows/win_sparkle.h"
#include "host/platform/windows/win_window_chrome.h"

#include <QWidget>

#include <atomic>

namespace brakenvale::host {
namespace {

// Runs the Win32 start-up steps and remembers whether COM has to be closed again. Both methods
// must run on the same thread, because the apartment belongs to the thread that initialised it.
class WindowsProcessSetup final : public ProcessSetup {
public:
    void beforeApplication() override {
        windows::setApplicationUserModelId(L"com.brakenvale.trade.windows");
        windows::attachConsole();
        // Has to come before the first window exists, since the awareness cannot be changed
        // reliably after that.
        windows::enablePerMonitorDpiAwareness();
        m_com = windows::initializeComApartment();
    }
    void afterEventLoop() override {
        // Balances only a successful initialisation; an extra CoUninitialize could close an
        // apartment that other code on this thread still uses.
        if (m_com)
            windows::uninitializeComApartment();
    }

private:
    bool m_com = false;
};

class WindowsChrome final : public WindowChrome {
public:
    void setDarkTitleBar(QWidget& window) override {
        // winId() creates the native window if there is none yet, so the attribute has a handle to
        // act on even before the window is shown.
        windows::setDarkTitleBar(reinterpret_cast<HWND>(window.winId()));
    }
};

QString fromWide(const std::wstring& text) { return QString::fromStdWString(text); }

// Puts the blocking package functions behind the host's interface, converting between QString and
// std::wstring and turning a RuntimeError into a ServerFailure. Its methods keep their working
// data in locals, and the identity is read from the system afresh on each call.
class WindowsPackages final : public PackageServices {
public:
    PackageIdentity identity() override {
        PackageIdentity identity;
        identity.familyName = fromWide(windows::currentPackageFamilyName());
        identity.fullName = fromWide(windows::currentPackageFullName());
        // The family name alone decides: a process without package identity gets an empty one and
        // counts as unpackaged.
        identity.packaged = !identity.familyName.isEmpty();
        return identity;
    }

    Result<PackageUpdateCheck> checkForUpdate() override {
        PackageUpdateCheck check;
        check.identity = identity();
        // Unpackaged programs get the default answer, "none" for both texts and no update, without
        // touching the Windows Runtime.
        if (!check.identity.packaged)
            return check;
        windows::RuntimeError error;
        const auto answer = windows::checkForPackageUpdate(check.identity.fullName.toStdWString(), m_mainWindow, error);
        // Tested before the answer is used, so a failed check is not mistaken for "no update".
        if (error.failed)
            return ServerFailure(fromWide(error.message));
        check.availability = fromWide(answer.availability);
        check.source = fromWide(answer.source);
        check.updateReady = answer.updateReady;
        return check;
    }

    Result<bool> downloadUpdate(const QString& appInstallerUrl) override {
        if (!identity().packaged)
            return false;
        windows::RuntimeError error;
        const bool downloaded = windows::downloadPackageUpdate(appInstallerUrl.toStdWString(), m_mainWindow, error);
        if (error.failed)
            return ServerFailure(fromWide(error.message));
        // False without a failure covers several cases: nothing to download, a cancelled request,
        // or an error that a step absorbed.
        return downloaded;
    }

    void registerApplicationRestart() override { windows::registerApplicationRestart(); }

private:
    void* m_mainWindow = nullptr;
};

class WinSparkleFrontEnd final : public AppcastFrontEnd {
public:
    bool setAppDetails(const QString& company, const QString& application, const QString& version) override {
        // The temporary strings live until the end of this full expression, so the pointers stay
        // valid for the whole call but not beyond it.
        return windows::loadWinSparkle(company.toStdWString().c_str(), application.toStdWString().c_str(),
                                       version.toStdWString().c_str());
    }
};

// Sounds through the Windows multimedia library, as the system plays them.
class WinmmSoundSink final : public SoundSink {
public:
    // Nothing is awaited here, so the sound functions run on the thread that executes the
    // coroutine. With untilEnd set in a mode other than overlapping, that thread is held until the
    // sound ends.
    QCoro::Task<bool> play(SoundRequest request) override {
        const std::wstring path = request.filePath.toStdWString();
        if (request.mode == SoundMode::overlapping)
            co_return windows::playOverlapping(path, request.cutAfter);
        // cutAfter has no effect on this path; a single sound ends by itself or when the next one
        // replaces it.
        co_return windows::playSingle(path, request.untilEnd);
    }
};

} // namespace

HostPlatform makeHostPlatform() {
    HostPlatform platform;
    platform.processSetup = std::make_unique<WindowsProcessSetup>();
    platform.windowChrome = std::make_unique<WindowsChrome>();
    platform.packageServices = std::make_shared<WindowsPackages>();
    platform.appcast = std::make_unique<WinSparkleFrontEnd>();
    return platform;
}

// The sink keeps no state, so several sinks can coexist: overlapping sounds draw their aliases
// from one process-wide counter.
std::unique_ptr<SoundSink> makeSystemSoundSink() { return std::make_unique<WinmmSoundSink>(); }

} // namespace brakenvale::host
