// The brakenvale executable: the host's process start-up and windows, with the application
// started in the main engine and in every further window's engine.
#include "application/main.h"
#include "core/security/keychain_secure_storage.h"
#include "core/utils/logging.h"
#include "host/host.h"
#include "host/host_logging.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace {

using namespace brakenvale;
using namespace brakenvale::host;

QString programVersion() {
    return QStringLiteral(BRAKENVALE_VERSION "+") + QString::number(BRAKENVALE_BUILD_NUMBER);
}

void closeSubWindows(WindowHub& windows) {
    for (qint64 id : windows.windowIds()) {
        if (id != 0)
            windows.closeWindow(id);
    }
}

ApplicationWindow applicationWindow(WindowController& controller, WindowHub& windows,
                                    std::shared_ptr<SecureStorage> secure, const QString& programDir) {
    QWidget* view = controller.view();
    return ApplicationWindow{
        .engine = controller.engine(),
        .messenger = controller.messenger(),
        .window = view ? view->window() : nullptr,
        .pageArea = view,
        .arguments = controller.arguments(),
        .closeSubWindows = [hub = QPointer<WindowHub>(&windows)] {
            if (hub)
                closeSubWindows(*hub);
        },
        .secureStorage = std::move(secure),
        .programFolder = programDir,
    };
}

} // namespace

int main(int argc, char** argv) {
    installLogFormat();
    HostDependencies deps;
    deps.platform = makeHostPlatform();
    ProcessSetup& setup = *deps.platform.processSetup;
    setup.beforeApplication();

    QApplication app(argc, argv);
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty() && !QDir::setCurrent(programDir))
        qCWarning(lcHost) << "Could not change the working directory to" << programDir;
    QApplication::setOrganizationName(QStringLiteral("Brakenvale"));
    QApplication::setApplicationName(QStringLiteral("Brakenvale"));
    QApplication::setApplicationVersion(programVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brakenvale.trade"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/brakenvale/brakenvale.svg")));
    // The main window's closing ends the program; hidden chart windows never do.
    QApplication::setQuitOnLastWindowClosed(false);

    deps.process = makeSystemProcessControl();
    deps.sound = makeSystemSoundSink();
    deps.soundFolders = SoundFolders{programDir, QDir::currentPath()};
    // The credential store is one per process, shared by every engine.
    auto secure = std::make_shared<KeychainSecureStorage>();
    {
        Host host(std::move(deps));
        if (!host.createMainWindow())
            return 1;
        WindowHub& windows = host.windows();
        windows.setEngineEntry([&windows, secure, programDir](WindowController& controller) {
            startApplication(applicationWindow(controller, windows, secure, programDir));
        });
        startApplication(applicationWindow(*windows.controller(0), windows, secure, programDir));
        QObject::connect(host.mainWindow(), &MainWindow::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        host.mainWindow()->showWhenReady();
        app.exec();
    }
    setup.afterEventLoop();
    return 0;
}
