// Shared main of every test binary: a QApplication on the offscreen platform.
#include "core/utils/deferred_module.h"
#include "core/utils/logging.h"
#include "core/utils/soft_assert.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A write to a socket its peer has closed answers an error, as Qt expects; left to its
    // default, the signal would end the process without a word.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    brakenvale::installLogFormat();
    brakenvale::setSoftAssertFatal(true);
    QApplication app(argc, argv);
    // The program's modules (the spreadsheet writer) as the build made them beside the program.
    brakenvale::DeferredModule::setModuleFolder(QStringLiteral(BRAKENVALE_MODULE_FOLDER));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
