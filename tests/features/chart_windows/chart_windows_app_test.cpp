// A real second window of the process: the main engine signs in against the sandbox, opens a
// chart window through the host's window hub, and the window's own engine starts from its
// launch arguments, signed in without a sign-in of its own; signing out closes it for good.
#include "application/main.h"
#include "brakenvale_source_dir.h"
#include "core/di/engine.h"
#include "core/network/request_layer.h"
#include "core/platform/multi_window.h"
#include "core/platform/platform_messenger.h"
#include "core/router/navigator.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/socket/trade_sound_player.h"
#include "core/storage/hive_storage.h"
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "desktop_session.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/binary_trading/presentation/widgets/binary_ticket_panel.h"
#include "features/binary_trading/presentation/widgets/binary_trade_views.h"
#include "features/binary_trading/presentation/widgets/binary_trading_workspace.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "features/chart_windows/presentation/calyxo_chart_panel.h"
#include "features/chart_windows/presentation/chart_window_app.h"
#include "features/chart_windows/presentation/chart_window_host.h"
#include "features/chart_windows/presentation/chart_window_launcher.h"
#include "features/market_watch/domain/market_watch_openers.h"
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/presentation/desktop/trading_chart.h"
#include "host/main_window.h"
#include "injection_container.h"
#include "root/root_view.h"
#include "sandbox/binary_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/test_controls.h"
#include "sandbox/trading_engine.h"
#include "tests/host/host_fakes.h"
#include "tests/host/program_window_entry.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/program_stores.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"
#include "tests/support/text_contrast.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// Every line the program logs while it lives (the previous handler still prints them).
class LogCapture {
public:
    LogCapture() {
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    static const QStringList& lines() { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        s_lines.append(text);
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

class ChartWindowsAppTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString env = programEnv();
        QFile file(dir.filePath(QStringLiteral(".env")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(env.toUtf8());
        file.close();

        ASSERT_TRUE(hostFixture.host->createMainWindow());
        host::WindowHub& hub = hostFixture.host->windows();
        const QString folder = dir.path();
        auto secure = std::make_shared<MemorySecureStorage>();
        host::test::startWindowsAsTheProgram(hub, folder, secure);

        // The main engine as the program configures it, against the sandbox.
        Engine& engine = hostFixture.host->mainEngine();
        registerProgramStores(engine, dir.path(), secure, env);
        ServiceRegistry& sl = engine.registry();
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
        if (hostFixture.host) {
            // Every engine's requests end before the engines go, the windows' as well as the main one's.
            QList<Engine*> engines{&hostFixture.host->mainEngine()};
            for (host::WindowController* window : chartWindows())
                engines.append(&window->engine());
            for (Engine* engine : engines) {
                if (engine->registry().isRegistered<RequestLayer>())
                    test::finishRequestsInFlight(engine->registry().get<RequestLayer>()->network());
            }
        }
        hostFixture.host.reset();
        // What the engines left waiting (a window's start-up pauses, a sign-out's stream waits) was
        // settled as they went and resumes from the event loop: it ends here, before the test does.
        waitUntil([] { return false; }, 200ms);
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

    // "Binary Trade" of a binary row of the market watch; the window it opened, once its
    // workspace shows with the symbol's catalogue loaded.
    binary::BinaryTradingWorkspace* openBinaryWindow(const QString& symbol, host::WindowController** opened) {
        ServiceRegistry& main = hostFixture.host->mainEngine().registry();
        EXPECT_TRUE(main.isRegistered<MarketWatchBinaryTradeOpener>());
        if (!main.isRegistered<MarketWatchBinaryTradeOpener>())
            return nullptr;
        main.get<MarketWatchBinaryTradeOpener>()->open(
            root, MarketWatchSymbolRef{QStringLiteral("BINARY"), symbol, QStringLiteral("Binary ") + symbol});
        host::WindowController* window = nullptr;
        binary::BinaryTradingWorkspace* workspace = nullptr;
        const bool found = waitUntil(
            [&] {
                const QList<host::WindowController*> all = chartWindows();
                window = all.isEmpty() ? nullptr : all.last();
                workspace =
                    window && window->view() ? window->view()->findChild<binary::BinaryTradingWorkspace*>() : nullptr;
                return workspace && !workspace->bloc().state().catalogLoading &&
                       !workspace->bloc().state().historyLoading && workspace->bloc().state().selectedSymbol();
            },
            15s);
        EXPECT_TRUE(found);
        *opened = window;
        return found ? workspace : nullptr;
    }

    // The environment the program reads: the sandbox's own.
    virtual QString programEnv() { return programEnvText(); }

    QTemporaryDir dir;
    // The host plays the program's own sound files (the tree's data folder stands beside the
    // program).
    host::test::HostFixture hostFixture{{}, host::SoundFolders{QStringLiteral(BRAKENVALE_SOURCE_DIR), QString()}};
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
                               // A whole lot: MCX takes no part of one.
                               {QStringLiteral("quantity"), 100}};
        const auto order = sandbox::engineOrderRequestFromJson(body, account->id);
        ASSERT_TRUE(order);
        ASSERT_TRUE(trading->place(*order).ok()) << symbol;
    }
    LogCapture logs;
    const QString token = hostFixture.host->mainEngine()
                              .registry()
                              .get<HiveStorage>()
                              ->read<QString>(QStringLiteral("brakenvale_auth_token"))
                              .value_or(QString());
    ASSERT_FALSE(token.isEmpty());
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

    // The tokens travelled in the launch arguments only: no log line and no title holds them.
    for (const QString& line : LogCapture::lines())
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
    EXPECT_FALSE(chart->view()->window()->windowTitle().contains(token));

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
    // The hidden window keeps nothing of the ended session, and its chart goes without it.
    ServiceRegistry& windowServices = chart->engine().registry();
    EXPECT_TRUE(waitUntil([&] { return windowServices.endedSessionObjectNames().isEmpty(); }, 10s))
        << windowServices.endedSessionObjectNames().join(", ").toStdString();
    EXPECT_EQ(chart->view()->findChild<CalyxoChartPanel*>(), nullptr) << "the chart went with its session";
}

// A chart window shows its frame and the chart's loading state at once, while its history has
// not come: the server holds every history request unanswered here.
TEST_F(ChartWindowsAppTest, ANewChartWindowShowsItsFrameAndLoadingStateBeforeAnyHistoryReply) {
    ASSERT_TRUE(signIn("client"));
    sandbox::TestControls controls(server());
    controls.stall(QStringLiteral("GET"), QStringLiteral("/api/v1/market/candles"));
    controls.stall(QStringLiteral("GET"), QStringLiteral("/api/v1/market/chart/history"));
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    runTask(launcher().open(QStringLiteral("NSE"), QStringLiteral("NIFTY"), QStringLiteral("Nifty 50"), [] {}));
    ASSERT_EQ(chartWindows().size(), 1);
    host::WindowController* chart = chartWindows().first();
    TradingChart* drawn = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            drawn = chart->view() ? chart->view()->findChild<TradingChart*>() : nullptr;
            return drawn && drawn->isVisible() && chart->view()->window()->isVisible() &&
                   drawn->messageText() == QStringLiteral("Loading...");
        },
        5s));
    EXPECT_LT(sinceOpen.elapsed(), 1500) << "the frame waited for the window's start-up";
    auto* panel = chart->view()->findChild<CalyxoChartPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->cubit()->state().candles.isEmpty()) << "no history came";
    QWidget* window = chart->view()->window();
    const QImage picture = window->grab().toImage();
    EXPECT_TRUE(showsContent(picture, QRect(QPoint(0, 0), window->size())));
    EXPECT_TRUE(showsContent(picture, QRect(drawn->mapTo(window, QPoint(0, 0)), drawn->size())));
    EXPECT_TRUE(brakenvale::test::allTextsReadable(window)); // the way back and the loading text
    GalleryShots shots;
    EXPECT_TRUE(shots.save(window, QStringLiteral("chart_window_loading")));
}

// "Binary Trade" opens the symbol's binary-trading window: its engine signs in from the launch
// arguments, shows the binary workspace with the live price, and a client's UP places a trade
// that appears in the list and settles there; signing out closes the window for good.
TEST_F(ChartWindowsAppTest, BinaryTradeOpensTheBinaryWindowWhereAClientPlacesAndSignOutClosesIt) {
    ASSERT_TRUE(signIn("client"));
    sandbox::BinaryDesk* desk = sandbox::BinaryDesk::of(server());
    ASSERT_NE(desk, nullptr);
    desk->setClockDriven(false);
    const QString symbol = QStringLiteral("SYM4_001");
    host::WindowController* window = nullptr;
    binary::BinaryTradingWorkspace* workspace = openBinaryWindow(symbol, &window);
    ASSERT_NE(workspace, nullptr);
    EXPECT_TRUE(window->engine().isChartWindowEngine());
    const auto args = ChartWindowArgs::tryParse(window->arguments());
    ASSERT_TRUE(args);
    EXPECT_TRUE(args->isBinaryTrade());
    EXPECT_EQ(args->symbol, symbol);
    ChartWindowApp* app = appOf(window);
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->isBinaryTrade());
    EXPECT_EQ(app->screen(), ChartWindowApp::Screen::chart);
    EXPECT_EQ(app->heldQuotes(), QStringList{symbol});
    EXPECT_EQ(window->view()->findChild<CalyxoChartPanel*>(), nullptr) << "the binary window shows no chart window";
    EXPECT_EQ(workspace->bloc().state().selectedSymbol()->symbol, symbol);
    ASSERT_TRUE(waitUntil([&] { return window->view()->window()->isVisible() && app->shown(); }, 10s));
    // The title follows the selected symbol.
    EXPECT_TRUE(waitUntil(
        [&] {
            return window->view()->window()->windowTitle() ==
                   args->windowTitleForSymbol(workspace->bloc().state().selectedSymbol()->displayTitle());
        },
        5s));
    // The live price card shows the market stream's price of the symbol.
    auto* card = workspace->findChild<binary::BinaryLivePriceCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(waitUntil([&] { return card->priceText() != QStringLiteral("—"); }, 10s)) << "no live price";

    // UP places a trade; it shows in the list as the stream and the reply bring it.
    auto* up = workspace->findChild<QPushButton*>(QStringLiteral("binary-ticket-up"));
    ASSERT_NE(up, nullptr);
    ASSERT_TRUE(waitUntil([&] { return up->isEnabled(); }, 10s));
    const int before = workspace->trades()->model().rowCount();
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return desk->trades().size() == 1; }, 10s));
    // The placed trade's sound plays through the host's sound channel of the window's engine.
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::any_of(hostFixture.sound->played.begin(), hostFixture.sound->played.end(),
                               [](const SoundRequest& r) { return r.filePath.endsWith(QLatin1String("/ok.wav")); });
        },
        10s))
        << hostFixture.sound->played.size() << " sounds reached the host";
    ASSERT_TRUE(waitUntil([&] { return workspace->bloc().state().trades.size() == 1; }, 10s));
    // The row and its day's header.
    EXPECT_GT(workspace->trades()->model().rowCount(), before);
    const int shownRows = workspace->trades()->model().rowCount();
    const qint64 placed = desk->trades().first().id;
    EXPECT_EQ(workspace->bloc().state().trades.first().id, placed);
    EXPECT_EQ(workspace->bloc().state().trades.first().direction, QStringLiteral("UP"));
    EXPECT_TRUE(waitUntil([&] { return workspace->bloc().state().sessionPendingForSelectedSymbol() == 1; }, 5s));
    GalleryShots shots;
    EXPECT_TRUE(shots.save(window->view()->window(), QStringLiteral("binary_trade_window")));
    // At expiry the trade settles in the list and counts as executed.
    ASSERT_TRUE(desk->settleNow(placed));
    EXPECT_TRUE(waitUntil([&] { return workspace->bloc().state().sessionExecutedForSelectedSymbol() == 1; }, 10s));
    EXPECT_EQ(workspace->trades()->model().rowCount(), shownRows);
    EXPECT_EQ(workspace->bloc().state().trades.size(), 1);
    EXPECT_NE(workspace->bloc().state().trades.first().status, QStringLiteral("OPEN"));

    // Asked again for the symbol, the same window comes forward; its chart window is another.
    window->view()->window()->close();
    EXPECT_FALSE(window->view()->window()->isVisible());
    auto opener = hostFixture.host->mainEngine().registry().get<MarketWatchBinaryTradeOpener>();
    opener->open(root, MarketWatchSymbolRef{QStringLiteral("BINARY"), QStringLiteral(" sym4_001 "), symbol});
    EXPECT_TRUE(waitUntil([&] { return window->view()->window()->isVisible(); }, 5s));
    EXPECT_EQ(chartWindows().size(), 1);

    // Signing out ends the window's session and hides it for good.
    bloc->add(AuthLogout{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
    std::shared_ptr<ChartWindowHost> windowHost = window->engine().registry().get<ChartWindowHost>();
    EXPECT_TRUE(waitUntil([&] { return windowHost->ended() && !window->view()->window()->isVisible(); }, 10s));
    EXPECT_FALSE(runTask(windowHost->show()).value_or(true));
    // Its workspace went with the session, and nothing of the session is left in its engine.
    EXPECT_EQ(window->view()->findChild<binary::BinaryTradingWorkspace*>(), nullptr);
    ServiceRegistry& windowServices = window->engine().registry();
    EXPECT_TRUE(waitUntil([&] { return windowServices.endedSessionObjectNames().isEmpty(); }, 10s))
        << windowServices.endedSessionObjectNames().join(", ").toStdString();
}

// From the market watch as a client: F5 on a row opens the depth dialog, whose exchange list
// offers BINARY; choosing it opens the binary-trading window of the exchange's first symbol
// through the window hub, never a chart window.
TEST_F(ChartWindowsAppTest, ChoosingBinaryInTheDepthDialogOpensTheBinaryWindow) {
    ASSERT_TRUE(signIn("client"));
    std::shared_ptr<MarketWatchBloc> market = hostFixture.host->mainEngine().registry().get<MarketWatchBloc>();
    auto loaded = [&] { return loadedStateOf(market->state()); };
    auto* navigator = root->findChild<Navigator*>();
    ASSERT_NE(navigator, nullptr);
    MarketWatchPage* page = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            page = navigator->topPage() ? navigator->topPage()->findChild<MarketWatchPage*>() : nullptr;
            return page && loaded() && !loaded()->items.isEmpty();
        },
        10s));
    QTableView& view = page->table()->table().view();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 1)).center());
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->selectedItemId.has_value(); }));
    QTest::keyClick(page, Qt::Key_F5);
    AppDropdown* exchanges = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        MarketDepthDialog* dialog = root->window()->findChild<MarketDepthDialog*>();
        const QList<AppDropdown*> fields = dialog ? dialog->findChildren<AppDropdown*>() : QList<AppDropdown*>{};
        for (AppDropdown* field : fields)
            if (field->options().items.contains(QStringLiteral("BINARY")))
                exchanges = field;
        return exchanges != nullptr;
    }));
    QTest::mouseClick(exchanges, Qt::LeftButton);
    ASSERT_TRUE(exchanges->isOpen());
    AppDropdownList* list = exchanges->card()->list();
    QTest::mouseClick(list, Qt::LeftButton, {},
                      list->rowRect(exchanges->options().items.indexOf(QStringLiteral("BINARY"))).center());
    host::WindowController* window = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<host::WindowController*> all = chartWindows();
            window = all.isEmpty() ? nullptr : all.last();
            return window != nullptr;
        },
        15s));
    const auto args = ChartWindowArgs::tryParse(window->arguments());
    ASSERT_TRUE(args);
    EXPECT_TRUE(args->isBinaryTrade());
    EXPECT_EQ(args->symbol, QStringLiteral("SYM4_001"));
    EXPECT_TRUE(waitUntil(
        [&] { return window->view() && window->view()->findChild<binary::BinaryTradingWorkspace*>() != nullptr; },
        15s));
    EXPECT_EQ(chartWindows().size(), 1) << "a chart window opened beside the binary window";
}

// An administrator's binary window shows the ticket without UP and DOWN.
TEST_F(ChartWindowsAppTest, AnAdministratorsBinaryWindowHasNoPlaceButtons) {
    ASSERT_TRUE(signIn("admin"));
    host::WindowController* window = nullptr;
    binary::BinaryTradingWorkspace* workspace = openBinaryWindow(QStringLiteral("SYM4_002"), &window);
    ASSERT_NE(workspace, nullptr);
    EXPECT_NE(workspace->ticket(), nullptr);
    EXPECT_EQ(workspace->findChild<QPushButton*>(QStringLiteral("binary-ticket-up")), nullptr);
    EXPECT_EQ(workspace->findChild<QPushButton*>(QStringLiteral("binary-ticket-down")), nullptr);
    // Window engines open no windows of their own.
    EXPECT_FALSE(window->engine().registry().isRegistered<MarketWatchBinaryTradeOpener>());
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

// The windows over a link that loses what it is told to: the REST address is the lossy link's.
class ChartWindowsOverALossyLink : public ChartWindowsAppTest {
protected:
    QString programEnv() override {
        link = std::make_unique<ReplyDroppingProxy>(server().port());
        EXPECT_TRUE(link->start());
        QString env = programEnvText();
        env.replace(QStringLiteral("Live_URL=") + baseUrl().toString(),
                    QStringLiteral("Live_URL=") + link->baseUrl().toString());
        return env;
    }
    void TearDown() override {
        ChartWindowsAppTest::TearDown();
        link.reset();
    }

    // The words of the toast shown over `widget`'s window now; empty when none shows.
    static QString toastOver(QWidget* widget) {
        QWidget* shown = AppToast::current(widget->window());
        auto* card = qobject_cast<ModernToastCard*>(shown);
        if (!card && shown)
            card = shown->findChild<ModernToastCard*>();
        return card ? card->options().title + u' ' + card->options().message : QString();
    }

    std::unique_ptr<ReplyDroppingProxy> link;
};

// UP pressed with the trade's answer and the look-up of its outcome lost: the window says the
// outcome is not known. UP pressed again in the same ticket asks under the first press's key, so
// the one trade is all that is booked; once that is answered, the next UP is a new trade.
TEST_F(ChartWindowsOverALossyLink, UpPressedAgainAfterAnOutcomeNotKnownPlacesOneTradeAndTheNextIsNew) {
    ASSERT_TRUE(signIn("client"));
    sandbox::BinaryDesk* desk = sandbox::BinaryDesk::of(server());
    ASSERT_NE(desk, nullptr);
    desk->setClockDriven(false);
    host::WindowController* window = nullptr;
    binary::BinaryTradingWorkspace* workspace = openBinaryWindow(QStringLiteral("SYM4_001"), &window);
    ASSERT_NE(workspace, nullptr);
    auto* up = workspace->findChild<QPushButton*>(QStringLiteral("binary-ticket-up"));
    ASSERT_NE(up, nullptr);
    ASSERT_TRUE(waitUntil([&] { return up->isEnabled(); }, 10s));
    const binary::BinaryTradingBloc& bloc = workspace->bloc();

    link->dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/binary/trades"));
    // Twice: the transport asks a look-up again once when its kept-alive connection closes.
    link->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return toastOver(workspace).contains(QLatin1String("is not known")); }, 15s))
        << "the window says: " << toastOver(workspace).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().placing; }, 10s));
    ASSERT_EQ(desk->trades().size(), 1) << "the first trade was booked";
    link->clearDrops();

    ASSERT_TRUE(waitUntil([&] { return up->isEnabled(); }, 10s));
    const auto placed = [&] {
        return link->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/binary/trades"));
    };
    const int asked = placed();
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return placed() > asked && !bloc.state().placing; }, 15s));
    EXPECT_EQ(desk->trades().size(), 1) << "UP pressed again placed a second trade";
    ASSERT_TRUE(waitUntil([&] { return bloc.state().trades.size() == 1; }, 10s));

    ASSERT_TRUE(waitUntil([&] { return up->isEnabled(); }, 10s));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return desk->trades().size() == 2; }, 10s)) << "the next UP is a new trade";

    QStringList keys;
    for (const sandbox::SandboxRequest& request : server().captured())
        if (request.method == u"POST" && request.path == u"/api/v1/binary/trades")
            keys.append(request.header(QStringLiteral("idempotency-key")));
    ASSERT_EQ(keys.size(), 3);
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[1], keys[0]) << "UP pressed again went as a new trade";
    EXPECT_NE(keys[2], keys[0]) << "the trade after an answer went under the answered key";
}

} // namespace
} // namespace brakenvale::test
