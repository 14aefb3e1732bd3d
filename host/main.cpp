// The brakenvale executable: the host's process start-up and windows, with the application
// started in the main engine and in every further window's engine.
#include "application/main.h"
#include "core/security/keychain_secure_storage.h"
#include "core/storage/hive_path.h"
#include "core/utils/freed_memory.h"
#include "core/utils/logging.h"
#include "core/utils/process_signals.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "host/embedded_modules.h"
#include "host/host.h"
#include "host/host_logging.h"
#include "host/load_time_relocations.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace {

using namespace brakenvale;
using namespace brakenvale::host;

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
    // First, while the process is still small: what is given back never counts in its peak.
    releaseLoadTimeRelocations();
    setUpAllocator();
    // Beside the window system's connection and the host's set-up, which come next.
    AppFonts::readConfigurationAhead();
    ignoreBrokenPipes();
    registerEmbeddedModules();
    return runHost(argc, argv, [](Host& host, const QString& programDir) {
        // The credential store is one per process, shared by every engine.
        auto secure = std::make_shared<KeychainSecureStorage>();
        WindowHub& windows = host.windows();
        windows.setEngineEntry([&windows, secure, programDir](WindowController& controller) {
            startApplication(applicationWindow(controller, windows, secure, programDir));
        });
        startApplication(applicationWindow(*windows.controller(0), windows, secure, programDir));
    }, [] {
        // One instance per folder of stores: the box store and the database below it.
        return HivePath().applicationFolder();
    });
}
