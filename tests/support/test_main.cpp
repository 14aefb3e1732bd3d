// Shared main of every test binary: a QApplication on the offscreen platform.
#include "core/utils/deferred_module.h"
#include "core/utils/freed_memory.h"
#include "core/utils/logging.h"
#include "core/utils/process_signals.h"
#include "core/utils/soft_assert.h"
#include "core/utils/worker_pool.h"

#include <QApplication>
#include <QEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    brakenvale::setUpAllocator(); // as the program's start does, before any thread
    brakenvale::ignoreBrokenPipes();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    brakenvale::installLogFormat();
    brakenvale::setSoftAssertFatal(true);
    QApplication app(argc, argv);
    // The program's modules (the spreadsheet writer) as the build made them beside the program.
    brakenvale::DeferredModule::setModuleFolder(QStringLiteral(BRAKENVALE_MODULE_FOLDER));
    ::testing::InitGoogleMock(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // What the last test left to the event loop (a box's queued waiters resuming once it has
    // gone, a deferred delete) runs as it would in the program's loop, which goes on after a
    // screen closes; left queued, it would be lost at exit and read as a leak.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The worker threads end while the application lives, as in the program.
    brakenvale::endWorkerThreads(30000);
    return failed;
}
