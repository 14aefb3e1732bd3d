#include "tests/host/host_fakes.h"

#include "core/platform/platform_plugins.h"
#include "host/sub_window.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

namespace brakenvale::host {
namespace {

using brakenvale::test::runTask;
using brakenvale::test::waitUntil;

class ChartWindowChannelTest : public ::testing::Test {
protected:
    ChartWindowChannelTest() : channels(chrome, std::chrono::milliseconds(1)) {}

    WindowController& makeController() {
        engines.push_back(std::make_unique<Engine>(QStringLiteral("chart")));
        auto messenger = WindowHub::installMessenger(*engines.back());
        controllers.push_back(std::make_unique<WindowController>(1, QString(), *engines.back(), *messenger));
        return *controllers.back();
    }

    MethodResult call(WindowController& controller, const QString& method, QVariant args = {}) {
        auto result = runTask(MethodChannel(controller.messenger(), native_channels::chartWindow())
                                  .invokeMethod(method, std::move(args)));
        return result ? *result : MethodResult::error(QStringLiteral("TEST_TIMEOUT"), {});
    }

    static QVariantMap size(QVariant width, QVariant height) {
        return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
    }

    test::NullChrome chrome;
    ChartWindowChannels channels;
    std::vector<std::unique_ptr<Engine>> engines;
    std::vector<std::unique_ptr<WindowController>> controllers;
};

TEST_F(ChartWindowChannelTest, NoWindowUntilTheViewHasOneThenTheCallAttaches) {
    WindowController& controller = makeController();
    channels.registerChannel(controller);
    EXPECT_TRUE(channels.attachTimerRunning());
    for (const QString& method : {QStringLiteral("show"), QStringLiteral("anything")}) {
        EXPECT_EQ(call(controller, method),
                  MethodResult::error(QStringLiteral("NO_WINDOW"), QStringLiteral("Chart secondary window is not attached yet")));
    }
    SubWindow window;
    controller.setView(window.pageArea());
    EXPECT_EQ(call(controller, QStringLiteral("setTitle"), QVariantMap{{QStringLiteral("title"), QStringLiteral("EURUSD")}}),
              MethodResult::success());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("EURUSD"));
    EXPECT_GT(chrome.darkened, 0);
    EXPECT_TRUE(call(controller, QStringLiteral("maximize")).isNotImplemented());
}

TEST_F(ChartWindowChannelTest, TheAttachTimerAttachesAWindowThatAppearsLaterAndThenStops) {
    WindowController& controller = makeController();
    channels.registerChannel(controller);
    SubWindow window;
    window.setMinimumSize(0, 0);
    controller.setView(window.pageArea());
    ASSERT_TRUE(waitUntil([&] { return !channels.attachTimerRunning(); }));
    EXPECT_EQ(window.minimumSize(), QSize(720, 480));
}

TEST_F(ChartWindowChannelTest, TheTimerGivesUpAfterItsTries) {
    WindowController& controller = makeController();
    channels.registerChannel(controller);
    EXPECT_TRUE(waitUntil([&] { return !channels.attachTimerRunning(); }, std::chrono::seconds(5)));
}

TEST_F(ChartWindowChannelTest, NeverActsOnTheMainWindow) {
    MainWindow main;
    WindowController& controller = makeController();
    controller.setView(main.pageArea());
    channels.registerChannel(controller);
    EXPECT_EQ(call(controller, QStringLiteral("setSize"), size(800, 600)),
              MethodResult::error(QStringLiteral("MAIN_WINDOW"), QStringLiteral("Chart chrome refused to operate on the main window")));
    EXPECT_EQ(main.size(), MainWindow::defaultSize);
}

TEST_F(ChartWindowChannelTest, SizesFollowTheRoundingAndIgnoreNonPositiveValues) {
    WindowController& controller = makeController();
    SubWindow window;
    controller.setView(window.pageArea());
    channels.registerChannel(controller);

    struct Case {
        QVariantMap args;
        QSize minimum;
    };
    const Case cases[] = {
        {size(0, 600), {720, 480}},
        {size(-5, -5), {720, 480}},
        {size(QStringLiteral("900"), 600), {720, 480}},
        {size(900.5, 599.4), {901, 599}},
        {size(qint64(1000), 700), {1000, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QVariant(c.args).toString().toStdString());
        EXPECT_EQ(call(controller, QStringLiteral("setMinimumSize"), c.args), MethodResult::success());
        EXPECT_EQ(window.minimumSize(), c.minimum);
    }
    window.move(40, 50);
    EXPECT_EQ(call(controller, QStringLiteral("setSize"), size(1280, 800)), MethodResult::success());
    EXPECT_EQ(window.size(), QSize(1280, 800));
    EXPECT_EQ(window.pos(), QPoint(40, 50));
    EXPECT_EQ(call(controller, QStringLiteral("setSize"), size(0, 900)), MethodResult::success());
    EXPECT_EQ(window.size(), QSize(1280, 800));
}

TEST_F(ChartWindowChannelTest, CenterUsesThePrimaryScreen) {
    WindowController& controller = makeController();
    SubWindow window;
    window.resize(800, 600);
    controller.setView(window.pageArea());
    channels.registerChannel(controller);
    EXPECT_EQ(call(controller, QStringLiteral("center")), MethodResult::success());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(frame.topLeft(), QPoint(screen.x() + (screen.width() - frame.width()) / 2,
                                      screen.y() + (screen.height() - frame.height()) / 2));
}

TEST_F(ChartWindowChannelTest, ShowCloseAndTheLogoutClose) {
    MainWindow main;
    main.show();
    WindowController& controller = makeController();
    SubWindow window;
    controller.setView(window.pageArea());
    channels.registerChannel(controller);

    EXPECT_EQ(call(controller, QStringLiteral("show")), MethodResult::success());
    EXPECT_TRUE(window.isVisible());
    // The close button hides the window; the program keeps running.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(main.isVisible());

    EXPECT_EQ(call(controller, QStringLiteral("show")), MethodResult::success());
    EXPECT_EQ(call(controller, QStringLiteral("close"), QVariantMap{{QStringLiteral("endSession"), QStringLiteral("yes")}}),
              MethodResult::success());
    EXPECT_EQ(call(controller, QStringLiteral("show")), MethodResult::success());
    EXPECT_EQ(call(controller, QStringLiteral("close"), QVariantMap{{QStringLiteral("endSession"), true}}),
              MethodResult::success());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(call(controller, QStringLiteral("show")),
              MethodResult::error(QStringLiteral("SESSION_ENDED"), QStringLiteral("Chart window was closed for logout")));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ChartWindowChannelTest, AHubWindowIsDrivenThroughItsEnginesChannel) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    WindowController& chart = fixture.host->windows().createWindow(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("XAU")}});
    EXPECT_EQ(call(chart, QStringLiteral("setSize"), size(1000, 700)), MethodResult::success());
    EXPECT_EQ(call(chart, QStringLiteral("show")), MethodResult::success());
    QWidget* window = chart.view()->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(1000, 700));
    EXPECT_EQ(window->minimumSize(), QSize(720, 480));
}

} // namespace
} // namespace brakenvale::host
