#include "host/host.h"

#include "core/utils/after_start_holds.h"
#include "core/utils/logging.h"
#include "core/utils/worker_pool.h"
#include "host/channels/app_restart_channel.h"
#include "host/channels/windows_update_channel.h"
#include "host/engine_plugins.h"
#include "host/host_logging.h"
#include "host/idle_probe.h"
#include "host/single_instance_guard.h"
#include "host/startup_probe.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <optional>

namespace brakenvale::host {
namespace {

// How long the program's end waits for its worker threads once its windows are gone.
constexpr int programEndWorkerWaitMs = 10000;

QString programVersion() {
    return QStringLiteral(BRAKENVALE_VERSION "+") + QString::number(BRAKENVALE_BUILD_NUMBER);
}

} // namespace

Host::Host(HostDependencies dependencies, QObject* parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_chartWindows(*m_deps.platform.windowChrome),
      m_relauncher(*m_deps.process, [this] {
          if (m_mainWindow)
              m_mainWindow->hide();
      }, m_deps.relaunchDelay) {}

// Sub-windows and their engines end before the main window and the main engine.
Host::~Host() {
    for (qint64 id : m_windows.windowIds()) {
        if (id != 0)
            m_windows.closeWindow(id);
    }
}

bool Host::createMainWindow() {
    m_windows.setWindowCreatedCallback({});
    m_mainWindow.reset();
    m_mainMessenger.reset();
    m_mainEngine = std::make_unique<Engine>(QStringLiteral("main"));
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->winId();
    if (!m_mainWindow->windowHandle()) {
        qCCritical(lcHost) << "The main window could not be created";
        m_mainWindow.reset();
        return false;
    }
    m_deps.platform.windowChrome->setDarkTitleBar(*m_mainWindow);

    m_mainMessenger = WindowHub::installMessenger(*m_mainEngine);
    registerMainEnginePlugins(*m_mainMessenger);
    registerWindowsUpdateChannel(*m_mainMessenger, m_deps.platform.packageServices, *m_deps.platform.appcast,
                                 ProgramDetails{QString::fromLatin1(companyName), QStringLiteral("Brakenvale"),
                                                programVersion()},
                                 m_relauncher);
    registerAppRestartChannel(*m_mainMessenger, *m_deps.process, m_relauncher);
    registerTradeSoundChannel(*m_mainMessenger, *m_deps.sound, m_deps.soundFolders);
    m_windows.setWindowCreatedCallback([this](WindowController& controller) { onWindowEngineCreated(controller); });
    m_windows.addMainWindow(*m_mainEngine, *m_mainMessenger, *m_mainWindow->pageArea());
    return true;
}

void Host::onWindowEngineCreated(WindowController& controller) {
    PlatformMessenger& messenger = controller.messenger();
    registerSubWindowEnginePlugins(messenger);
    m_chartWindows.registerChannel(controller);
    registerTradeSoundChannel(messenger, *m_deps.sound, m_deps.soundFolders);
}

// Four small images read as PNG, where the SVG would load its icon engine and be drawn four times
// before the first frame. The reader is told not to guess the format: guessing, even with "PNG"
// named, loads every image format plugin (SVG, GIF, ICO, JPEG and their libraries) to ask each.
QIcon programIcon() {
    QIcon icon;
    for (int side : {16, 32, 64, 128}) {
        QImageReader reader(QStringLiteral(":/brakenvale/brakenvale-%1.png").arg(side), "PNG");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

void bringToFront(QWidget& window) {
    if (window.isMinimized())
        window.showNormal();
    else if (!window.isVisible())
        window.show();
    window.raise();
    window.activateWindow();
}

namespace {

void logSecondInstance(const QString& text) { qCInfo(lcHost).noquote() << text; }

// The second start's whole run: the raise request, then the end of the program.
QCoro::Task<> raiseRunningInstanceAndQuit(SingleInstanceGuard* guard) {
    const bool raised = co_await guard->raiseRunningInstance();
    if (!raised)
        logSecondInstance(QStringLiteral("The running instance did not answer; this start ends all the same"));
    QCoreApplication::exit(0);
}

} // namespace

int runHost(int argc, char** argv, std::function<void(Host& host, const QString& programDir)> startApplications,
            std::function<QString()> dataFolder) {
    installLogFormat();
    HostDependencies deps;
    deps.platform = makeHostPlatform();
    ProcessSetup& setup = *deps.platform.processSetup;
    setup.beforeApplication();

    QApplication app(argc, argv);
    StartupProbe::installIfRequested(app);
    IdleProbe::installIfRequested(app);
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty() && !QDir::setCurrent(programDir))
        qCWarning(lcHost) << "Could not change the working directory to" << programDir;
    QApplication::setOrganizationName(QStringLiteral("Brakenvale"));
    QApplication::setApplicationName(QStringLiteral("Brakenvale"));
    QApplication::setApplicationVersion(programVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brakenvale.trade"));
    // The main window's closing ends the program; hidden chart windows never do.
    QApplication::setQuitOnLastWindowClosed(false);

    QString folder = dataFolder ? dataFolder() : QString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    SingleInstanceGuard instance(folder);
    switch (instance.claim()) {
    case SingleInstanceGuard::Claim::primary:
        // The socket's set-up waits for the first page's frame; a later start asks again meanwhile.
        runAfterStartHolds([guard = QPointer<SingleInstanceGuard>(&instance)] {
            if (guard)
                guard->listen();
        });
        break;
    case SingleInstanceGuard::Claim::alreadyRunning: {
        logSecondInstance(QStringLiteral("Brakenvale is already running for %1; bringing its window to the front")
                              .arg(instance.dataFolder()));
        std::optional<QCoro::Task<>> raising;
        QTimer::singleShot(0, &app, [&raising, &instance] { raising.emplace(raiseRunningInstanceAndQuit(&instance)); });
        app.exec();
        return 0;
    }
    case SingleInstanceGuard::Claim::unavailable:
        qCWarning(lcHost).noquote() << "The one-instance check is off for this run:" << instance.error();
        break;
    }

    deps.process = makeSystemProcessControl();
    deps.sound = makeSystemSoundSink();
    deps.soundFolders = SoundFolders{programDir, QDir::currentPath()};
    int status = 0;
    {
        Host host(std::move(deps));
        if (host.createMainWindow()) {
            // Set once the first page's frame is on the screen: reading the four images (and the
            // image library under them) is no part of that frame. The window shown takes the icon
            // then, and every window made later at its creation.
            runAfterStartHolds([] { QApplication::setWindowIcon(programIcon()); });
            if (startApplications)
                startApplications(host, programDir);
            QObject::connect(host.mainWindow(), &MainWindow::closed, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            QPointer<MainWindow> mainWindow = host.mainWindow();
            QObject::connect(&instance, &SingleInstanceGuard::raiseRequested, mainWindow, [mainWindow] {
                if (mainWindow)
                    bringToFront(*mainWindow);
            });
            host.mainWindow()->showWhenReady();
            app.exec();
            setup.afterEventLoop();
        } else {
            status = 1;
        }
    }
    // The host and its windows are gone, so nothing shown waits on the workers; they end before the
    // application does, and a task that runs on past the wait is left to the process's end.
    if (!endWorkerThreads(programEndWorkerWaitMs))
        qCWarning(lcHost) << "A worker task was still running when the program ended";
    return status;
}

} // namespace brakenvale::host
