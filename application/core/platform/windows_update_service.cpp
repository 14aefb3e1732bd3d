/*
 * Connects an appcast updater to the application. initialize passes a row of checks (first call,
 * release host set, program not packaged, updater present) and then installs the listener, the
 * feed and the interval before starting a background check. After that, control comes from the
 * updater: its events are logged, a downloaded update raises the ready flag and its signal, and
 * the event before quitting also ends the process.
 */
#include "core/platform/windows_update_service.h"

#include "core/navigation/shell_logging.h"
#include "core/platform/method_channel.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/process_control.h"

#include <QRegularExpression>

#include <exception>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kChannel{"com.brakenvale/windows_update"};

} // namespace

std::unique_ptr<AppcastUpdater> makeSystemAppcastUpdater() {
    // No appcast front end exists outside Windows.
    return nullptr;
}

WindowsUpdateService::WindowsUpdateService(PlatformMessenger& messenger, AppcastUpdater* updater,
                                           ProcessControl& process, const QString& windowsReleaseHost,
                                           QObject* parent)
    : QObject(parent), m_messenger(&messenger), m_updater(updater), m_process(process),
      m_releaseHost(normalizedReleaseHost(windowsReleaseHost)) {}

QString WindowsUpdateService::normalizedReleaseHost(const QString& raw) {
    // Trimming comes first because the pattern matches slashes only at the very end: "host// "
    // becomes "host//" and then "host". Input made only of slashes ends up empty, which initialize
    // treats as not set.
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString host = raw.trimmed();
    host.remove(trailingSlashes);
    return host;
}

QCoro::Task<void> WindowsUpdateService::initialize() {
    if (m_initialized)
        co_return;
    // Set before the first wait, so a second call made while isPackaged is pending returns at
    // once. It is not reset, so a skipped or failed start is not tried again by this object.
    m_initialized = true;
    if (m_releaseHost.isEmpty()) {
        qCDebug(lcShell) << "Windows WinSparkle updater skipped: set WINDOWS_RELEASE_HOST in .env to your real HTTPS host.";
        co_return;
    }
    QPointer<WindowsUpdateService> self(this);
    const bool packaged = co_await isPackaged();
    // The service may be destroyed while the host's answer is pending, so this test must come
    // before any member is used.
    if (!self)
        co_return;
    if (packaged) {
        qCDebug(lcShell) << "Windows WinSparkle updater skipped: MSIX/Store package detected. Unpackaged Inno "
                            "installs are the WinSparkle channel.";
        co_return;
    }
    if (!m_updater) {
        qCDebug(lcShell) << "Windows WinSparkle updater skipped: no appcast updater on this platform.";
        co_return;
    }
    try {
        // The listener goes in before the check starts, so it is there for the check's events. It
        // holds a guarded pointer because the updater comes from outside and may report after the
        // service is gone.
        m_updater->setListener([self](const AppcastEvent& event) {
            if (self)
                self->handleEvent(event);
        });
        m_updater->setFeedUrl(feedUrl());
        m_updater->setCheckIntervalSeconds(kCheckIntervalSeconds);
        m_updater->checkUpdateInBackground();
        qCDebug(lcShell).noquote() << "Windows WinSparkle updater initialized with feed: " + feedUrl();
    } catch (const std::exception& error) {
        qCDebug(lcShell).noquote() << "Error initializing Windows WinSparkle updater: " + QString::fromUtf8(error.what());
    }
}

QCoro::Task<bool> WindowsUpdateService::isPackaged() {
    if (!m_messenger)
        co_return false;
    const MethodChannel channel(*m_messenger, kChannel);
    const MethodResult result = co_await channel.invokeMethod(QStringLiteral("isPackaged"));
    if (result.isNotImplemented())
        co_return false;
    if (result.isError()) {
        qCDebug(lcShell).noquote() << "Windows isPackaged failed: " + result.errorCode() + QStringLiteral(": ")
                                          + result.errorMessage();
        co_return false;
    }
    // The type is tested as well because toBool converts: the string "true" would read as true,
    // but here it counts as not packaged, like a missing handler or an error.
    co_return result.value().metaType() == QMetaType::fromType<bool>() && result.value().toBool();
}

void WindowsUpdateService::restartAndApply() {
    try {
        m_process.exitProcess(0);
    } catch (const std::exception& error) {
        qCDebug(lcShell).noquote() << "Error quitting for Windows WinSparkle update: " + QString::fromUtf8(error.what());
    }
}

void WindowsUpdateService::handleEvent(const AppcastEvent& event) {
    // For example, display version "2.1" with version "210" gives "2.1 (210)".
    const QString versions = event.displayVersion + QStringLiteral(" (") + event.version + QStringLiteral(")");
    if (event.type == QLatin1String("error")) {
        qCDebug(lcShell).noquote() << "Windows WinSparkle updater error: " + event.error;
    } else if (event.type == QLatin1String("update-available")) {
        qCDebug(lcShell).noquote() << "Windows WinSparkle update available: " + versions;
    } else if (event.type == QLatin1String("update-downloaded")) {
        setUpdateReady(true);
        qCDebug(lcShell).noquote() << "Windows WinSparkle update downloaded: " + versions;
    } else if (event.type == QLatin1String("before-quit-for-update")) {
        // The flag is raised first because exitProcess ends the real process at once, and directly
        // connected receivers of the signal must run before that. If the download event already
        // raised it, no second signal is sent.
        setUpdateReady(true);
        restartAndApply();
    }
}

void WindowsUpdateService::setUpdateReady(bool ready) {
    if (m_updateReady == ready)
        return;
    m_updateReady = ready;
    Q_EMIT updateReadyChanged(ready);
}

} // namespace brakenvale
