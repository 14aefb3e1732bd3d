// Shared main of every test binary: a QApplication on the offscreen platform.
#include "core/utils/logging.h"
#include "core/utils/soft_assert.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    brakenvale::installLogFormat();
    brakenvale::setSoftAssertFatal(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
