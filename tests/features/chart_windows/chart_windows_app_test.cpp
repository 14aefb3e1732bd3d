// A real second window of the process: the main engine signs in against the sandbox, opens a
// chart window through the host's window hub, and the window's own engine starts from its
// launch arguments, signed in without a sign-in of its own; signing out closes it for good.
#include "application/main.h"
#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/platform/multi_window.h"
#include "core/platform/platform_messenger.h"
#include "core/router/navigator.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/themes/theme_controller.h"
#include "core/utils/env_file.h"
#include "desktop_session.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "features/chart_windows/presentation/calyxo_chart_panel.h"
#include "features/chart_windows/presentation/chart_window_app.h"
#include "features/chart_windows/presentation/chart_window_host.h"
#include "features/chart_windows/presentation/chart_window_launcher.h"
#include "features/market_watch/domain/market_watch_openers.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "host/main_window.h"
#include "injection_container.h"
#include "root/root_view.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/host/host_fakes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

class ChartWindowsAppTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString env = QStringLiteral("Live_URL=%1\nLive_Socket_URL=%2\nisProdTrue=false\n")
                                .arg(baseUrl().toString(), server().socketUrl().toString());
        QFile file(dir.filePath(QStringLiteral(".env")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(env.toUtf8());
        file.close();

        ASSERT_TRUE(hostFixture.host->createMainWindow());
        host::WindowHub& hub = hostFixture.host->windows();
        const QString folder = dir.path();
        auto secure = std::make_shared<MemorySecureStorage>();
        hub.setEngineEntry([folder, secure](host::WindowController& controller) {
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

        // The main engine as the program configures it, against the sandbox.
        Engine& engine = hostFixture.host->mainEngine();
        auto path = std::make_shared<HivePath>(dir.path());
        auto hive = std::make_shared<HiveStorage>(path, secure);
        runTask(hive->init(true, false));
        auto environment = std::make_shared<ApiEnvironmentState>();
        environment->setEnvFile(EnvFile::parse(env));
        ServiceRegistry& sl = engine.registry();
        sl.registerInstance<ApiEnvironmentState>(environment);
        sl.registerInstance<HiveStorage>(hive);
        sl.registerInstance<DatabaseHelper>(std::make_shared<DatabaseHelper>(path, secure, true));
        QWidget* window = hostFixture.host->mainWindow();
        ASSERT_TRUE(runTask(InjectionContainer::init(engine, window)));
        (new ThemeController(false))->attachTo(window);
        root = new RootView(RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(),
                                                   .socketManager = sl.get<SocketManager>()},
                            hostFixture.host->mainWindow()->pageArea());
        auto* layout = new QVBoxLayout(hostFixture.host->mainWindow()->pageArea());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        mountDesktopSession(engine, *root);
        hostFixture.host->mainWindow()->show();
        bloc = root->findChild<AuthBloc*>(QStringLiteral("session_holder"));
        ASSERT_TRUE(bloc);
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
    }

    void TearDown() override {
        hostFixture.host.reset();
        SandboxFixture::TearDown();
    }

    bool signIn(const char* user) {
        const auto account = sandbox::SandboxAccounts::byUserName(QString::fromLatin1(user));
        bloc->add(AuthLogin{QString::fromLatin1(user).toUpper(), account->password, QStringLiteral("1")});
        return waitUntil([&] { return bloc->state().status == AuthStatus::loggedIn; }, 10s);
    }

    ChartWindowLauncher& launcher() { return *hostFixture.host->mainEngine().registry().get<ChartWindowLauncher>(); }

    // The chart windows' engines, in creation order.
    QList<host::WindowController*> chartWindows() {
        QList<host::WindowController*> found;
        host::WindowHub& hub = hostFixture.host->windows();
        for (qint64 id : hub.windowIds()) {
            if (id != 0)
                found.append(hub.controller(id));
        }
        return found;
    }

    static ChartWindowApp* appOf(host::WindowController* controller) {
        return controller && controller->view() ? controller->view()->findChild<ChartWindowApp*>() : nullptr;
    }

    QTemporaryDir dir;
    host::test::HostFixture hostFixture;
    RootView* root = nullptr;
    AuthBloc* bloc = nullptr;
};

TEST_F(ChartWindowsAppTest, AWindowSignedFromItsArgumentsComesForwardAndSignOutClosesIt) {
    ASSERT_TRUE(signIn("client"));
    // A resting limit order of the user on the symbol, and one on another symbol.
    const auto account = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"));
    sandbox::TradingEngine* trading = sandbox::TradingEngine::of(server());
    ASSERT_NE(trading, nullptr);
    for (const char* symbol : {"NIFTY", "GOLD"}) {
        const QJsonObject body{{QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                               {QStringLiteral("order_type"), QStringLiteral("LIMIT")},
                               {QStringLiteral("side"), QStringLiteral("BUY")},
                               {QStringLiteral("price"), 1.0},
                               {QStringLiteral("quantity"), 1}};
        const auto order = sandbox::engineOrderRequestFromJson(body, account->id);
        ASSERT_TRUE(order);
        ASSERT_TRUE(trading->place(*order).ok()) << symbol;
    }
    const int marketSocketsBefore =
        int(server().sockets(QString::fromLatin1(sandbox::SandboxServer::kMarketStreamPath)).size());
    bool fellBack = false;
    runTask(launcher().open(QStringLiteral("NSE"), QStringLiteral("NIFTY"), QStringLiteral("Nifty 50"),
                            [&fellBack] { fellBack = true; }));
    EXPECT_FALSE(fellBack);
    ASSERT_EQ(chartWindows().size(), 1);
    host::WindowController* chart = chartWindows().first();
    EXPECT_TRUE(chart->engine().isChartWindowEngine());

    // Its engine signs in from the arguments alone and shows the chart in its own window.
    ASSERT_TRUE(
        waitUntil([&] { return appOf(chart) && appOf(chart)->screen() == ChartWindowApp::Screen::chart; }, 15s));
    SessionHub& windowSession = *chart->engine().registry().get<SessionHub>();
    ASSERT_TRUE(waitUntil([&] { return windowSession.current().has_value(); }, 10s));
    SessionHub& mainSession = *hostFixture.host->mainEngine().registry().get<SessionHub>();
    ASSERT_TRUE(mainSession.current().has_value());
    EXPECT_EQ(windowSession.current()->userId, mainSession.current()->userId);
    ASSERT_TRUE(waitUntil([&] { return chart->view()->window()->isVisible() && appOf(chart)->shown(); }, 10s));
    EXPECT_EQ(chart->view()->window()->windowTitle().contains(QStringLiteral("tok")), false);
    // It opened live connections of its own to the sandbox.
    EXPECT_TRUE(waitUntil(
        [&] {
            return int(server().sockets(QString::fromLatin1(sandbox::SandboxServer::kMarketStreamPath)).size()) >
                   marketSocketsBefore;
        },
        10s));
    const auto args = ChartWindowArgs::tryParse(chart->arguments());
    ASSERT_TRUE(args);
    EXPECT_EQ(args->symbol, QStringLiteral("NIFTY"));
    // The set-up titles the window and installs the engine bridge.
    EXPECT_TRUE(waitUntil([&] { return chart->view()->window()->windowTitle() == args->windowTitle(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return bool(chart->callHandler()); }, 5s));
    // The chart loads its candles from the sandbox through the window engine's own session.
    auto* panel = chart->view()->findChild<CalyxoChartPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isLive());
    EXPECT_TRUE(waitUntil([&] { return !panel->cubit()->state().candles.isEmpty(); }, 10s));
    // The user's pending order of the symbol is a guide line; the other symbol's is not.
    ASSERT_TRUE(waitUntil([&] { return !panel->pendingOrderGuides().isEmpty(); }, 10s));
    EXPECT_EQ(panel->pendingOrderGuides().size(), 1);
    EXPECT_EQ(panel->pendingOrderGuides().first().kind, ChartOrderGuideKind::limit);
    GalleryShots shots;
    EXPECT_TRUE(shots.save(chart->view()->window(), QStringLiteral("chart_window")));

    // Closed, it only hides; asked again for the symbol, the same window comes forward.
    chart->view()->window()->close();
    EXPECT_FALSE(chart->view()->window()->isVisible());
    runTask(launcher().open(std::nullopt, QStringLiteral(" nifty "), std::nullopt, [&fellBack] { fellBack = true; }));
    EXPECT_EQ(chartWindows().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return chart->view()->window()->isVisible(); }, 5s));

    // The window's way back shows the main window and asks its engine to take the focus.
    hostFixture.host->mainWindow()->hide();
    runTask(ChartWindowLauncher::focusMainApp(chart->engine().registry().get<MultiWindow>()));
    EXPECT_TRUE(waitUntil([&] { return hostFixture.host->mainWindow()->isVisible(); }, 5s));

    // Signing out ends the window's session and hides it for good.
    bloc->add(AuthLogout{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
    std::shared_ptr<ChartWindowHost> windowHost = chart->engine().registry().get<ChartWindowHost>();
    EXPECT_TRUE(waitUntil([&] { return windowHost->ended() && !chart->view()->window()->isVisible(); }, 10s));
    EXPECT_TRUE(waitUntil(
        [&] {
            return !windowSession.current().has_value() ||
                   !ChartWindowArgs::hiveHasAccessToken(chart->engine().registry().get<HiveStorage>().get());
        },
        10s));
    EXPECT_FALSE(runTask(windowHost->show()).value_or(true));
}

// "/calyxo-chart" shows the demo symbol without route arguments; "View Chart" opens the window.
TEST_F(ChartWindowsAppTest, TheChartRouteShowsTheDemoSymbolAndViewChartOpensAWindow) {
    ASSERT_TRUE(signIn("client"));
    auto* navigator = root->findChild<Navigator*>();
    ASSERT_NE(navigator, nullptr);
    navigator->pushNamed(QStringLiteral("/calyxo-chart"));
    CalyxoChartPanel* page = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (page = root->findChild<CalyxoChartPanel*>(QStringLiteral("calyxo_chart_page"))); }));
    EXPECT_EQ(page->symbol(), QStringLiteral("DEMO"));
    EXPECT_FALSE(page->isLive());
    EXPECT_TRUE(waitUntil([&] { return !page->cubit()->state().candles.isEmpty(); }));

    auto opener = hostFixture.host->mainEngine().registry().get<MarketWatchChartOpener>();
    opener->open(root, MarketWatchSymbolRef{QStringLiteral("NSE"), QStringLiteral("NIFTY"), QStringLiteral("Nifty")});
    EXPECT_TRUE(waitUntil([&] { return chartWindows().size() == 1; }));
}

} // namespace
} // namespace brakenvale::test
