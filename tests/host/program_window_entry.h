#pragma once
// The program's further windows (charts, binary trading) as the tests of the whole program start
// them.
#include "application/main.h"
#include "core/security/memory_secure_storage.h"
#include "host/window_hub.h"
#include "tests/host/host_fakes.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace brakenvale::host::test {

// Starts every further window's engine through the program's own entry point over the program
// folder `folder` and the process's keychain `secure`. A window engine plays its trade sounds as
// the program does, through the host's sound channel (the host fixture's recording sink); the
// in-process fallback finds no sound module beside a test and plays nothing.
inline void startWindowsAsTheProgram(WindowHub& hub, const QString& folder,
                                     std::shared_ptr<MemorySecureStorage> secure) {
    hub.setEngineEntry([folder, secure](WindowController& controller) {
        QWidget* view = controller.view();
        startApplication(ApplicationWindow{
            .engine = controller.engine(),
            .messenger = controller.messenger(),
            .window = view ? view->window() : nullptr,
            .pageArea = view,
            .arguments = controller.arguments(),
            .closeSubWindows = {},
            .secureStorage = secure,
            .programFolder = folder,
        });
    });
}

} // namespace brakenvale::host::test
