#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale {

class PlatformMessenger;
class ProcessControl;

// One report of the appcast updater: "error" (with `error`), "checking-for-update",
// "update-available" and "update-downloaded" (with the item's versions), "update-not-available",
// "before-quit-for-update".
struct AppcastEvent {
    QString type{};
    QString error{};
    QString version{};
    QString displayVersion{};
};

// The appcast update front end of an unpackaged install. Only Windows has one; elsewhere the
// platform offers none (`makeSystemAppcastUpdater` gives null).
class AppcastUpdater {
public:
    virtual ~AppcastUpdater() = default;
    virtual void setListener(std::function<void(const AppcastEvent&)> listener) = 0;
    virtual void setFeedUrl(const QString& url) = 0;
    virtual void setCheckIntervalSeconds(int seconds) = 0;
    virtual void checkUpdateInBackground() = 0;
};

std::unique_ptr<AppcastUpdater> makeSystemAppcastUpdater();

// The application side of the unpackaged install's self-update: asks the host whether the
// program is packaged, and if not points the appcast updater at WINDOWS_RELEASE_HOST +
// "/appcast.xml", checks hourly and once at once. `updateReady` tells the shell to offer a
// restart. Main window engine only; one per engine.
class WindowsUpdateService : public QObject {
    Q_OBJECT

public:
    static constexpr int kCheckIntervalSeconds = 3600;

    // `updater` may be null (no front end on this platform); `windowsReleaseHost` is the
    // environment file's value as read.
    WindowsUpdateService(PlatformMessenger& messenger, AppcastUpdater* updater, ProcessControl& process,
                         const QString& windowsReleaseHost, QObject* parent = nullptr);

    // The host with every trailing "/" removed.
    static QString normalizedReleaseHost(const QString& raw);

    const QString& releaseHost() const { return m_releaseHost; }
    QString feedUrl() const { return m_releaseHost + QStringLiteral("/appcast.xml"); }

    // Runs once per service; never fails.
    QCoro::Task<void> initialize();
    // Never fails: a missing channel or any failure answers false.
    QCoro::Task<bool> isPackaged();
    // Ends the process with code 0 so the updater can install the downloaded version.
    void restartAndApply();

    bool updateReady() const { return m_updateReady; }
    void dismissBanner() { setUpdateReady(false); }

    // The updater's reports, in arrival order (tests drive this directly).
    void handleEvent(const AppcastEvent& event);

Q_SIGNALS:
    void updateReadyChanged(bool ready);

private:
    void setUpdateReady(bool ready);

    QPointer<PlatformMessenger> m_messenger;
    AppcastUpdater* m_updater;
    ProcessControl& m_process;
    QString m_releaseHost;
    bool m_initialized = false;
    bool m_updateReady = false;
};

} // namespace brakenvale
