#pragma once

#include "core/errors/result.h"
#include "core/platform/sound_sink.h"

#include <QString>

#include <memory>

class QWidget;

namespace brakenvale::host {

// Steps of the process start-up that only some systems have (console, application identity,
// component model); called before the application object exists and after the loop ended.
class ProcessSetup {
public:
    virtual ~ProcessSetup() = default;
    virtual void beforeApplication() = 0;
    virtual void afterEventLoop() = 0;
};

// The frame of a top-level window.
class WindowChrome {
public:
    virtual ~WindowChrome() = default;
    // A dark title bar whatever the system theme, where the window system lets a program ask.
    virtual void setDarkTitleBar(QWidget& window) = 0;
};

struct PackageIdentity {
    bool packaged = false;
    QString familyName;
    QString fullName;

    bool operator==(const PackageIdentity&) const = default;
};

struct PackageUpdateCheck {
    PackageIdentity identity;
    QString availability = QStringLiteral("none"); // none, available, required, error, unknown
    QString source = QStringLiteral("none");       // none, appinstaller, store
    bool updateReady = false;

    bool operator==(const PackageUpdateCheck&) const = default;
};

// The system's package services. identity() runs on the UI thread; the check and the download
// run on worker threads and may take minutes, so an implementation is safe to call from any
// thread. A failure of the system's package runtime is a ServerFailure carrying the system's
// message; any other failure is an UnknownFailure.
class PackageServices {
public:
    virtual ~PackageServices() = default;
    virtual PackageIdentity identity() = 0;
    virtual Result<PackageUpdateCheck> checkForUpdate() = 0;
    virtual Result<bool> downloadUpdate(const QString& appInstallerUrl) = 0;
    // Asks the system to start the program again after an update was applied.
    virtual void registerApplicationRestart() = 0;
};

// The appcast update framework's front end, loaded only where it is installed.
class AppcastFrontEnd {
public:
    virtual ~AppcastFrontEnd() = default;
    // Hands the program's details to the framework; false when the framework is absent.
    virtual bool setAppDetails(const QString& company, const QString& application, const QString& version) = 0;
};

// Everything the host asks of the operating system, for the life of the process.
struct HostPlatform {
    std::unique_ptr<ProcessSetup> processSetup;
    std::unique_ptr<WindowChrome> windowChrome;
    std::shared_ptr<PackageServices> packageServices;
    std::unique_ptr<AppcastFrontEnd> appcast;
};

// The implementation of the system the program was built for.
HostPlatform makeHostPlatform();
// The trade sounds' sink of that system (created once the application object exists).
std::unique_ptr<SoundSink> makeSystemSoundSink();

} // namespace brakenvale::host
