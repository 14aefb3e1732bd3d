/*
 * Checks the program icon, the main window, and the engines and windows of a Host built on
 * recording doubles. The engine tests open chart windows through the WindowHub beside the main one
 * and compare the plugins and channels that each messenger reports. The hub tests send calls from
 * one engine's MultiWindow to another and turn the event loop with runTask or waitUntil, because
 * the answers arrive from there. Each test with a fixture calls createMainWindow() before it uses
 * a messenger or the hub.
 */
#include "tests/host/host_fakes.h"

#include "core/platform/multi_window.h"
#include "core/platform/platform_plugins.h"
#include "host/engine_plugins.h"
#include "host/host.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

namespace brakenvale::host {
namespace {

using brakenvale::test::runTask;

// The window icon is the SVG as it draws at each size a window manager is handed for it: the
// images in the resources are the SVG's own pixels, not an older drawing.
TEST(ProgramIconTest, IsTheSvgAsItDrawsAtEachSize) {
    const QIcon svg(QStringLiteral(BRAKENVALE_ICON_SVG));
    const QIcon icon = programIcon();
    // One stored size for each side in the loop. The pixmaps alone would not show that a smaller
    // size is missing, since QIcon scales a larger image down to fit.
    ASSERT_EQ(icon.availableSizes().size(), 4);
    for (int side : {16, 32, 64, 128}) {
        SCOPED_TRACE(side);
        // Both images are brought to one pixel format first, because QImage treats images of
        // different formats as unequal.
        const QImage drawn = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected = svg.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), QSize(side, side));
        EXPECT_TRUE(drawn == expected);
    }
}

TEST(MainWindowTest, TitleSizeAndPageArea) {
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brakenvale"));
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
    ASSERT_NE(window.pageArea(), nullptr);
    EXPECT_EQ(window.pageArea()->parentWidget(), &window);
    EXPECT_TRUE(MainWindow::isMainWindow(&window));
    EXPECT_FALSE(window.isVisible());
    // The window may appear later than this call, so the test waits for it before it compares the
    // page area with the window.
    window.showWhenReady();
    EXPECT_TRUE(brakenvale::test::waitUntil([&] { return window.isVisible(); }));
    // The page area fills the whole window, edge to edge.
    EXPECT_EQ(window.pageArea()->geometry(), window.rect());
}

// Names in the order of enginePlugins(). QStringList equality is sensitive to order, so the main
// engine has to register its plugins in the same order.
QStringList allPlugins() {
    QStringList names;
    for (const EnginePlugin& plugin : enginePlugins())
        names.append(plugin.name);
    return names;
}

TEST(EngineServicesTest, MainEngineGetsEveryPluginAndItsThreeChannels) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    PlatformMessenger& main = fixture.mainMessenger();
    EXPECT_EQ(main.plugins(), allPlugins());
    // A plugin dropped from enginePlugins() would shorten both lists above alike; the fixed number
    // catches that.
    EXPECT_EQ(main.plugins().size(), 21);
    QStringList channels = main.channels();
    // Sorting makes the order of registration irrelevant, but the expected list must then be
    // written in the sort order of the channel names.
    channels.sort();
    EXPECT_EQ(channels, (QStringList{native_channels::appRestart(), native_channels::windowsUpdate(),
                                     native_channels::tradeSound()}));
    EXPECT_FALSE(fixture.host->mainEngine().isChartWindowEngine());
}

TEST(EngineServicesTest, ChartEnginesGetTheFivePluginsAndTwoChannelsOnceEach) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    using namespace platform_plugins;
    const QStringList five{audioPlayer(), connectivity(), secureStorage(), crashReporting(), urlLauncher()};

    // Three windows, so that a registration repeated for a later window shows up as a double entry
    // in one of the lists.
    std::vector<WindowController*> opened;
    for (int i = 0; i < 3; ++i)
        opened.push_back(&fixture.host->windows().createWindow(QJsonObject{{QStringLiteral("symbol"), i}}));
    for (WindowController* controller : opened) {
        EXPECT_TRUE(controller->engine().isChartWindowEngine());
        // Compared unsorted, unlike the channels below, so the five must come in exactly this
        // order.
        EXPECT_EQ(controller->messenger().plugins(), five);
        QStringList channels = controller->messenger().channels();
        channels.sort();
        EXPECT_EQ(channels, (QStringList{native_channels::chartWindow(), native_channels::tradeSound()}));
        // The registry and the controller must give out the same messenger object, or a handler
        // set through one would be missing from the other.
        EXPECT_EQ(controller->engine().registry().get<PlatformMessenger>().get(), &controller->messenger());
    }
    // Opening charts must leave the main engine's own registrations as they were.
    EXPECT_EQ(fixture.mainMessenger().plugins().size(), 21);
    EXPECT_FALSE(fixture.mainMessenger().hasMethodHandler(native_channels::chartWindow()));
}

TEST(EngineServicesTest, ServicesAnEngineLacksAnswerNotImplemented) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    WindowController& chart = fixture.host->windows().createWindow({});

    struct Case {
        PlatformMessenger* messenger;
        QString channel;
        QString method;
    };
    // Each row asks an engine for a channel that only the other kind of engine serves: restart and
    // update belong to the main engine, chart windows to the charts.
    const Case cases[] = {
        {&chart.messenger(), native_channels::appRestart(), QStringLiteral("restart")},
        {&chart.messenger(), native_channels::windowsUpdate(), QStringLiteral("isPackaged")},
        {&fixture.mainMessenger(), native_channels::chartWindow(), QStringLiteral("show")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel.toStdString());
        // A channel without a handler still completes the call, so the caller gets a result to
        // test and does not wait for good.
        const auto result = runTask(MethodChannel(*c.messenger, c.channel).invokeMethod(c.method));
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isNotImplemented());
    }
    EXPECT_FALSE(chart.messenger().hasPlugin(platform_plugins::fileSelector()));
    EXPECT_FALSE(chart.messenger().hasPlugin(platform_plugins::windowManager()));
    // The restart sent to the chart engine must not have reached the process double.
    EXPECT_TRUE(fixture.process->exits.empty());
}

TEST(WindowHubTest, CreatesListsAndClosesWindows) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    WindowHub& hub = fixture.host->windows();
    WindowController& first = hub.createWindow(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("EURUSD")}});
    WindowController& second = hub.createWindow(QJsonObject{{QStringLiteral("kind"), QStringLiteral("binary_trade")}});
    // Id 0 is the main window; the others follow in the order they were created.
    EXPECT_EQ(hub.windowIds(), (QList<qint64>{0, first.id(), second.id()}));
    // The JSON object given to createWindow() reaches the window as compact text, while the main
    // window has no arguments.
    EXPECT_EQ(first.arguments(), QStringLiteral(R"({"symbol":"EURUSD"})"));
    EXPECT_EQ(hub.controller(0)->arguments(), QString());
    EXPECT_EQ(hub.controllerFor(second.engine()), &second);
    ASSERT_NE(first.view(), nullptr);
    EXPECT_FALSE(first.view()->window()->isVisible());

    // A QPointer turns null when its widget is destroyed, which tells a real deletion from a
    // window that is merely hidden.
    QPointer<QWidget> window = first.view()->window();
    // Copied before the close, because `first` must not be used once its window is gone.
    const qint64 id = first.id();
    EXPECT_TRUE(hub.closeWindow(id));
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(hub.controller(id), nullptr);
    // The hub refuses to close the main window, so of the three ids only the first chart's has
    // gone and two remain.
    EXPECT_FALSE(hub.closeWindow(0));
    EXPECT_EQ(hub.windowIds().size(), 2);
}

// Calls between engines run from the event loop on both legs, and an engine without a handler
// answers CHANNEL_UNREGISTERED.
TEST(WindowHubTest, CallsBetweenEnginesAreQueuedAndAnswerWithoutAHandler) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    WindowHub& hub = fixture.host->windows();
    WindowController& chart = hub.createWindow(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("EURUSD")}});
    auto main = fixture.host->mainEngine().registry().get<MultiWindow>();
    auto window = chart.engine().registry().get<MultiWindow>();

    // Has to run before setCallHandler() below, while the chart still has no handler.
    const MethodResult none = runTask(main->invoke(chart.id(), QStringLiteral("window_focus"))).value();
    EXPECT_EQ(none.errorCode(), QStringLiteral("CHANNEL_UNREGISTERED"));

    bool inHandler = false;
    bool reentered = false;
    int handled = 0;
    window->setCallHandler([&](const MethodCall& call, MethodReply reply) {
        // inHandler is true only while the handler runs, so a second call that came in before
        // reply.success() returned would set `reentered`.
        reentered = reentered || inHandler;
        inHandler = true;
        ++handled;
        reply.success(call.method);
        inHandler = false;
    });
    bool answered = false;
    // The lambda has a name because the coroutine reads its captures through the lambda object,
    // which must still exist when the call resumes.
    auto call = [&]() -> QCoro::Task<> {
        const MethodResult result = co_await main->invoke(chart.id(), QStringLiteral("window_close"));
        answered = result.isSuccess() && result.value().toString() == QLatin1String("window_close");
    };
    auto running = call();
    // A QCoro task starts at once, so the call has been made by now; the count is still 0 because
    // delivery waits for the event loop.
    EXPECT_EQ(handled, 0) << "the handler never runs inside the call";
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return answered; }));
    EXPECT_FALSE(reentered);

    const auto listed = runTask(window->windows());
    ASSERT_TRUE(listed && listed->isOk());
    // The main window and the chart: a chart's engine is given the whole list, not just its own
    // window.
    EXPECT_EQ(listed->value().size(), 2);
    EXPECT_EQ(runTask(window->ownWindowId())->value(), chart.id());
    ASSERT_TRUE(runTask(main->show(chart.id()))->isOk());
    EXPECT_TRUE(chart.view()->window()->isVisible());
    ASSERT_TRUE(runTask(main->hide(chart.id()))->isOk());
    EXPECT_FALSE(chart.view()->window()->isVisible());
    const auto created = runTask(main->createWindow(QStringLiteral(R"({"symbol":"ABC"})")));
    ASSERT_TRUE(created && created->isOk());
    // The id that comes back is the one the hub knows the window by, and the argument text arrives
    // unchanged.
    EXPECT_EQ(hub.controller(created->value())->arguments(), QStringLiteral(R"({"symbol":"ABC"})"));
}

// A call whose target goes away before it answers ends with an error instead of waiting for
// good: the window's engine closed mid-call, or the hub itself gone with the call still queued.
TEST(WindowHubTest, ACallEndsWhenItsTargetGoesBeforeAnswering) {
    test::HostFixture fixture;
    ASSERT_TRUE(fixture.host->createMainWindow());
    WindowHub& hub = fixture.host->windows();
    WindowController& chart = hub.createWindow(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("EURUSD")}});
    const qint64 id = chart.id();
    auto main = fixture.host->mainEngine().registry().get<MultiWindow>();
    std::optional<MethodReply> kept;
    chart.engine().registry().get<MultiWindow>()->setCallHandler(
        [&](const MethodCall&, MethodReply reply) { kept = std::move(reply); });
    std::optional<MethodResult> closed;
    auto call = [&]() -> QCoro::Task<> { closed = co_await main->invoke(id, QStringLiteral("window_focus")); };
    auto running = call();
    // Closing before the handler holds the reply would test a queued call, not one that is being
    // handled.
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return kept.has_value(); }));
    // The handler keeps its reply unanswered while its window closes.
    EXPECT_TRUE(hub.closeWindow(id));
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return closed.has_value(); }));
    // The same code as for an engine that never set a handler, so a caller has one case to deal
    // with.
    EXPECT_EQ(closed->errorCode(), QStringLiteral("CHANNEL_UNREGISTERED"));

    WindowController& other = hub.createWindow(QJsonObject{{QStringLiteral("symbol"), QStringLiteral("ABC")}});
    std::optional<MethodResult> orphaned;
    std::shared_ptr<MultiWindow> facility = main;
    // The lambda holds its own shared pointer and a copy of the id, since `main`, the host and the
    // window all go while the call is pending.
    auto late = [&, facility, target = other.id()]() -> QCoro::Task<> {
        orphaned = co_await facility->invoke(target, QStringLiteral("window_focus"));
    };
    auto pending = late();
    // The event loop does not turn between late() and the end of the host, so the call is still
    // queued when the hub goes.
    main.reset();
    fixture.host.reset();
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return orphaned.has_value(); }));
    EXPECT_FALSE(orphaned->isSuccess());
}

} // namespace
} // namespace brakenvale::host
