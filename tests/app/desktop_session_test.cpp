#include "desktop_session.h"
#include "feature_modules.h"

#include "config/shell/app_bar_section.h"
#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/common_app_bar.h"
#include "config/top_bar/dropdown_menu.h"
#include "config/top_bar/header_clock.h"
#include "core/di/engine.h"
#include "core/modules/feature_module.h"
#include "core/navigation/desktop_open_pages.h"
#include "core/navigation/shell_palette.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/network/session_value_store.h"
#include "core/router/desktop_navigation.h"
#include "core/router/desktop_routes.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/socket/connection_status_cubit.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/no_internet_desktop_dialog.h"
#include "core/widgets/desktop/common/window_context.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/account_stream/presentation/orders_stream_service.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/market_watch/presentation/desktop/page/market_watch_context_menu.h"
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/desktop/panels/symbol_info_dialog.h"
#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"
#include "features/market_watch/presentation/desktop/quote_table/market_data_table.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"
#include "features/trades/presentation/manual_trade_dialog.h"
#include "features/trades/presentation/trades_book.h"
#include "injection_container.h"
#include "root/root_view.h"
#include "root/storage_startup.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "tests/support/counting_secure_storage.h"
#include "tests/support/focus_chain.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/program_stores.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// The window's root view with the session mounted in it, as the entry point does, shown.
RootView* mountWindowSession(Engine& engine, QWidget& window) {
    ServiceRegistry& sl = engine.registry();
    window.resize(1280, 800);
    (new ThemeController(false))->attachTo(&window);
    auto* root = new RootView(
        RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(), .socketManager = sl.get<SocketManager>()},
        &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    mountDesktopSession(engine, *root);
    window.show();
    QApplication::setActiveWindow(&window);
    return root;
}

// The session holder by its name: it has no meta-object of its own to find it by type.
AuthBloc* sessionHolderOf(RootView& root) {
    return root.findChild<AuthBloc*>(QStringLiteral("session_holder"));
}

// An account-switched step that counts the switches (a plain function: a capturing lambda
// coroutine would dangle).
QCoro::Task<> countAccountSwitch(int* counter) {
    ++*counter;
    co_return;
}

// The main window's shell as the program mounts it, against the sandbox.
class DesktopSessionTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        registerProgramStores(engine, dir.path(), std::make_shared<MemorySecureStorage>(), programEnvText());
        ASSERT_TRUE(runTask(InjectionContainer::init(engine, &window)));
        root = mountWindowSession(engine, window);
        bloc = sessionHolderOf(*root);
        navigator = root->findChild<Navigator*>();
        pages = root->findChild<DesktopOpenPages*>();
        ASSERT_TRUE(bloc && navigator && pages);
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
    }

    void TearDown() override {
        if (engine.registry().isRegistered<RequestLayer>())
            test::finishRequestsInFlight(engine.registry().get<RequestLayer>()->network());
        delete root;
        // The engine's services go with the test: what still waited on them (a connect waiting
        // for its socket to open) resumes from the event loop, finds them gone and ends here.
        engine.registry().reset();
        QCoreApplication::processEvents();
        SandboxFixture::TearDown();
    }

    QString top() const { return navigator->topRoute() ? navigator->topRoute()->name : QString(); }

    bool signIn(const char* user) {
        const auto account = sandbox::SandboxAccounts::byUserName(QString::fromLatin1(user));
        bloc->add(AuthLogin{QString::fromLatin1(user).toUpper(), account->password, QStringLiteral("1")});
        return waitUntil([&] { return bloc->state().status == AuthStatus::loggedIn && top() == "/market-watch"; },
                         10s);
    }

    bool signOut() {
        bloc->add(AuthLogout{});
        return waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated && top() == "/"; }, 10s);
    }

    // Picks a menu entry the way a person does: the rail's tab, then the row.
    void pickFromMenu(const QString& tab, const QString& entry) {
        auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
        ASSERT_NE(section, nullptr);
        CommonAppBar* rail = section->rail();
        // The role-gated tabs follow the signed-in user's record, which arrives after sign-in.
        int index = -1;
        waitUntil([&] { return (index = AppBarTabs::tabIndex(rail->inputs().tabs, tab)) >= 0; });
        ASSERT_GE(index, 0) << tab.toStdString();
        rail->tapTab(index);
        DropdownMenu* menu = rail->openMenu();
        ASSERT_NE(menu, nullptr);
        for (DropdownMenuItem* row : menu->rows()) {
            if (row->label() == entry) {
                QTest::mouseClick(row, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no entry " << entry.toStdString();
    }

    QStringList dialogTitles() {
        QStringList titles;
        for (CommonDialog* dialog : CommonDialog::openDialogs(&window))
            titles << dialog->title();
        return titles;
    }

    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    Engine engine;
    QWidget window;
    RootView* root = nullptr;
    AuthBloc* bloc = nullptr;
    Navigator* navigator = nullptr;
    DesktopOpenPages* pages = nullptr;
};

TEST_F(DesktopSessionTest, ToolsChosenFromAnotherPageOpenOverTheMarketWatchAndStay) {
    ASSERT_TRUE(signIn("admin"));
    for (const QString tool : {"Change Password", "Authenticator MFA"}) {
        SCOPED_TRACE(tool.toStdString());
        pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
        ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
        settle();
        pickFromMenu(QStringLiteral("Tools"), tool);
        ASSERT_TRUE(waitUntil([&] { return top() == "/market-watch" && dialogTitles().contains(tool); }));
        settle(); // the page change's own closing of dialogs has run by now
        EXPECT_EQ(dialogTitles(), QStringList{tool});
        CommonDialog::closeAll(&window);
    }
}

TEST_F(DesktopSessionTest, TheTradesModulesPageAndManualTradeOpenFromTheMenus) {
    ASSERT_TRUE(signIn("superadmin"));
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
    TradesBook* book = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (book = navigator->topPage()->findChild<TradesBook*>()) != nullptr; }));
    EXPECT_TRUE(book->roles().admin);
    EXPECT_TRUE(waitUntil([&] { return book->screen()->loadStatus().pagesLoaded >= 1; }));
    EXPECT_NE(book->screen()->exportButton(), nullptr) << "the window's exports are registered";
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Manual Trade"));
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().contains("Manual Trade"); }));
    ManualTradeDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<ManualTradeDialog*>()) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return !dialog->bloc()->state().isLoading; }, 10s));
    EXPECT_FALSE(dialog->bloc()->state().exchanges.isEmpty()) << "the sandbox's exchanges";
    ASSERT_TRUE(signOut());
    settle();
    EXPECT_FALSE(dialogTitles().contains("Manual Trade")) << "the session's clients leave with it";
}

// Every name of the main window's route table leads to a page of its own, built by the module
// that owns it: none falls through to the "not available yet" page.
TEST_F(DesktopSessionTest, EveryRouteOfTheTableHasItsPage) {
    const std::shared_ptr<PageRegistry> registry = engine.registry().get<PageRegistry>();
    QStringList missing;
    for (const DesktopRouteEntry& route : DesktopRoutes::entries())
        if (!registry->has(route.name))
            missing << route.name;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
}

TEST_F(DesktopSessionTest, TradeMarginAndBrokerageOpenFromTheViewMenuForClientAndAdmin) {
    for (const char* user : {"client", "admin"}) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(signIn(user));
        for (const auto& [entry, route] :
             {std::pair{"Trade Margin", "/trade-margin"}, std::pair{"Brokerage", "/brokerage"}}) {
            SCOPED_TRACE(entry);
            pickFromMenu(QStringLiteral("View"), QString::fromLatin1(entry));
            EXPECT_TRUE(waitUntil([&] { return top() == QLatin1String(route); })) << "now on " << top().toStdString();
            settle();
            EXPECT_EQ(AppToast::current(&window), nullptr) << "no \"not available\" note";
        }
        ASSERT_TRUE(signOut());
    }
}

TEST_F(DesktopSessionTest, EverySignOutClearsTheOpenPagesAndTheStackForTheNextUser) {
    ASSERT_TRUE(signIn("admin"));
    pickFromMenu(QStringLiteral("Surveillance"), QStringLiteral("Same Device"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/surveillance/same-device"; }));
    settle();
    ASSERT_FALSE(pages->pages().isEmpty());

    ASSERT_TRUE(signOut());
    EXPECT_TRUE(pages->pages().isEmpty());
    EXPECT_FALSE(pages->activeRoute());
    EXPECT_EQ(navigator->depth(), 1);

    ASSERT_TRUE(signIn("client"));
    settle();
    EXPECT_EQ(navigator->depth(), 1);
    for (const DesktopOpenPage& page : pages->pages())
        EXPECT_FALSE(page.routeName.startsWith("/surveillance")) << page.routeName.toStdString();
}

TEST_F(DesktopSessionTest, TheMandatoryPasswordChangeHoldsTheWindow) {
    bloc->add(AuthLogin{QStringLiteral("NEWHIRE"), QStringLiteral("newhire123"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().contains("Change Password Required"); }, 10s));
    CommonDialog* dialog = CommonDialog::openDialogs(&window).last();
    EXPECT_TRUE(window.rect().contains(dialog->geometry())) << "placed inside the window";

    // The first field has the keyboard.
    ASSERT_TRUE(waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));

    // Demo Login behind it takes neither the click nor keys.
    auto* demo = root->findChild<QAbstractButton*>(QStringLiteral("demo_login_button"));
    ASSERT_NE(demo, nullptr);
    int demoClicks = 0;
    QObject::connect(demo, &QAbstractButton::clicked, [&] { ++demoClicks; });
    const QPoint centre = demo->mapTo(&window, demo->rect().center());
    QWidget* under = window.childAt(centre);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, centre));
    demo->setFocus();
    QTest::keyClick(demo, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Escape);
    settle();
    EXPECT_EQ(demoClicks, 0);
    EXPECT_FALSE(bloc->isDemoSession());
    EXPECT_EQ(bloc->state().status, AuthStatus::mustChangePassword);
    EXPECT_TRUE(dialogTitles().contains("Change Password Required"));
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "focus stays in the dialog";
}

// The rail's dot and the no-internet notice follow the machine's connectivity: a network and a
// look-up of the configured name (a loopback name here), asked again on every change of the
// platform's network state. The trading server going away is no loss of the internet.
TEST_F(DesktopSessionTest, TheRailsDotAndTheNoInternetNoticeFollowTheMachinesNetworkAndItsNameLookUp) {
    ASSERT_TRUE(signIn("admin"));
    auto dot = [&]() -> PulsingDot* {
        auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
        return section ? section->rail()->findChild<PulsingDot*>(QStringLiteral("nav_connection_dot")) : nullptr;
    };
    auto online = [&] { return dot() && dot()->color() == shell_palette::onlineDot(); };
    ASSERT_TRUE(waitUntil(online, 10s)) << "online once the look-up answers";
    EXPECT_FALSE(NoInternetDesktopDialog::isShowing(&window));

    TestNetworkKinds& network = testNetworkKinds(engine);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        network.report({NetworkConnectionKind::none});
        ASSERT_TRUE(waitUntil([&] { return dot() && !online() && NoInternetDesktopDialog::isShowing(&window); }, 10s))
            << "the dot turns and the notice shows while the machine has no network";
        EXPECT_EQ(bloc->state().status, AuthStatus::loggedIn) << "a lost connection is no sign-out";
        network.report({NetworkConnectionKind::wifi});
        ASSERT_TRUE(waitUntil([&] { return online() && !NoInternetDesktopDialog::isShowing(&window); }, 10s))
            << "both clear when the network is back and the name resolves";
    }

    stopServer();
    settle();
    EXPECT_TRUE(online()) << "the trading server is not the internet";
    EXPECT_FALSE(NoInternetDesktopDialog::isShowing(&window));
    ASSERT_TRUE(restartServer());
}

// Tab goes down the rail (tabs, its buttons), along the open-pages strip and its filter button,
// and round again, after the rail was made anew for the signed-in role; every stop draws its
// ring; a chip reached by Tab shows its page on Enter.
TEST_F(DesktopSessionTest, TabGoesDownTheRailThenAlongTheStripAndEveryStopDrawsItsRing) {
    ASSERT_TRUE(signIn("admin"));
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
    settle();
    auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
    ASSERT_TRUE(section);
    const QStringList shell{"nav_tab_market_watch",
                            "nav_tab_dashboard",
                            "nav_tab_trades",
                            "nav_tab_user",
                            "nav_tab_report",
                            "nav_tab_tools",
                            "nav_tab_operations",
                            "nav_tab_surveillance",
                            "theme_toggle_button",
                            "logout_button",
                            "open_page_chip_/market-watch",
                            "open_page_chip_/trades",
                            "FilterCornerButton"};
    // The rail is made anew once the signed-in record gives the role's tabs; the walk starts
    // on the rail as it is then.
    ASSERT_TRUE(waitUntil([&] { return section->findChild<QWidget*>(QStringLiteral("nav_tab_surveillance")); }));
    settle();
    QPointer<QWidget> first = section->findChild<QWidget*>(shell[0]);
    ASSERT_TRUE(first);
    // Past the shell's stops the walk goes on into the trades page's own controls.
    const QStringList chain = tabChain(first, int(shell.size()));
    EXPECT_EQ(chain.mid(0, shell.size()).join(", ").toStdString(), shell.join(", ").toStdString());
    EXPECT_FALSE(shell.contains(chain.value(shell.size()))) << chain.value(shell.size()).toStdString();
    EXPECT_EQ(stopsWithoutRing(section, shell).join(", ").toStdString(), "");

    QWidget* chip = section->findChild<QWidget*>(QStringLiteral("open_page_chip_/market-watch"));
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return top() == "/market-watch"; }));
}

// The strip in either theme: past its chips the page shows, with no band of the platform's grey
// (the program's application-wide tooltip rule puts every widget under a style sheet, where
// palettes no longer pass from parent to child).
TEST_F(DesktopSessionTest, PastTheStripsChipsThePageShowsInEitherTheme) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    struct SheetRestorer {
        QApplication* app;
        QString sheet;
        ~SheetRestorer() { app->setStyleSheet(sheet); }
    } const restorer{app, app->styleSheet()};
    app->setStyleSheet(QStringLiteral("QToolTip { background-color: #1F2937; color: #F9FAFB; }"));
    ASSERT_TRUE(signIn("master"));
    settle();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeController::of(&window)->setDark(dark);
        settle();
        auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
        ASSERT_TRUE(section);
        QWidget* strip = section->findChild<QWidget*>(QStringLiteral("desktop_open_pages_bar"));
        ASSERT_TRUE(strip);
        const QImage shell = window.grab().toImage();
        const QPoint pastTheChips = strip->mapTo(&window, QPoint(strip->width() - 60, strip->height() / 2));
        EXPECT_EQ(QColor(shell.pixel(pastTheChips)).name().toStdString(),
                  ThemePalette(dark).role(VisualRole::pageBackground).name().toStdString());
    }
}

// The Market Watch frame carries the spot index strip above its strip row: the sandbox's selection
// loads, its symbols' live tiles scroll there, in either theme.
TEST_F(DesktopSessionTest, TheMarketWatchFrameHostsTheSpotIndexTicker) {
    ASSERT_TRUE(signIn("master"));
    auto* section = qobject_cast<AppBarSection*>(navigator->topPage());
    ASSERT_TRUE(section);
    auto* ticker = qobject_cast<SpotIndexTickerSection*>(section->ticker());
    ASSERT_TRUE(ticker);
    ASSERT_TRUE(waitUntil([&] { return ticker->takesSpace() == true && !ticker->strip()->quotes().isEmpty(); }));
    EXPECT_TRUE(ticker->isVisible());
    EXPECT_FALSE(ticker->strip()->isPlaceholder());
    QWidget* strip = section->findChild<QWidget*>(QStringLiteral("app_bar_strip_row"));
    ASSERT_TRUE(strip);
    EXPECT_LT(ticker->mapTo(section, QPoint(0, 0)).y(), strip->mapTo(section, QPoint(0, 0)).y());
    GalleryShots shots;
    for (const bool dark : {false, true}) {
        ThemeController::of(&window)->setDark(dark);
        settle();
        EXPECT_TRUE(shots.save(&window, dark ? QStringLiteral("market_watch_frame_dark")
                                             : QStringLiteral("market_watch_frame_light")));
    }
}

// A tool's "not available" note raised over the market watch that replaced another page still
// expires once that page is gone: nothing of it is left for the next user. (Every tool of the
// menus has its opener now, so the note is raised as the tool registry raises it for one that
// has none, over the market watch a menu pick brought back.)
TEST_F(DesktopSessionTest, AToolsNoteExpiresAfterItsPageIsGoneAndIsNotLeftForTheNextUser) {
    WindowContext::of(&window)->toastDuration = 300ms;
    ASSERT_TRUE(signIn("master"));
    pickFromMenu(QStringLiteral("View"), QStringLiteral("Trades"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/trades"; }));
    settle();
    pickFromMenu(QStringLiteral("Tools"), QStringLiteral("ShortCuts"));
    ASSERT_TRUE(waitUntil([&] { return top() == "/market-watch"; }));
    settle();
    const ToolRegistry withoutOpeners;
    withoutOpeners.open(MarketWatchToolsDialog::shortcuts, navigator->topPage());
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(&window) != nullptr; }));
    ASSERT_TRUE(signOut());
    EXPECT_TRUE(waitUntil([&] { return AppToast::current(&window) == nullptr; }, 3s));
    ASSERT_TRUE(signIn("client"));
    settle();
    EXPECT_FALSE(AppToast::current(&window));
}

// The market watch's own dialogs as a client reaches them: F5 on a clicked row opens the depth
// dialog, whose F3 goes to the pending orders; the row menu's "Symbol Info" shows the group
// limits of the symbol's trade context.
TEST_F(DesktopSessionTest, TheDepthDialogsPageKeysLeadAwayAndSymbolInfoShowsTheTradeContext) {
    ASSERT_TRUE(signIn("client"));
    std::shared_ptr<MarketWatchBloc> market = engine.registry().get<MarketWatchBloc>();
    auto loaded = [&] { return loadedStateOf(market->state()); };
    MarketWatchPage* page = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            page = navigator->topPage()->findChild<MarketWatchPage*>();
            return page && loaded() && !loaded()->items.isEmpty();
        },
        10s));
    settle();
    QTableView& view = page->table()->table().view();
    const QRect first = view.visualRect(view.model()->index(0, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->selectedItemId.has_value(); }));

    QTest::keyClick(page, Qt::Key_F5);
    MarketDepthDialog* depth = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (depth = window.findChild<MarketDepthDialog*>()) != nullptr; }));
    settle();
    QTest::keyClick(depth, Qt::Key_F3);
    EXPECT_TRUE(waitUntil([&] { return top() == "/pending_order-orders"; })) << top().toStdString();
    EXPECT_FALSE(dialogTitles().contains("Market Depth"));

    navigator->pushReplacementNamed(QStringLiteral("/market-watch"));
    ASSERT_TRUE(waitUntil(
        [&] {
            page = navigator->topPage()->findChild<MarketWatchPage*>();
            return page && loaded() && loaded()->selectedItemId.has_value();
        },
        10s));
    settle();
    page->openContextMenu(page->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(waitUntil([&] { return page->contextMenu() != nullptr; }));
    MarketWatchMenuItem* info = page->contextMenu()->item(QStringLiteral("symbol_info"));
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton, {}, info->rect().center());
    SymbolInfoDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<SymbolInfoDialog*>()) && !dialog->isLoading(); }));
    QStringList limits;
    for (const auto& [label, value] : dialog->rows())
        if (label == "Max Lot" || label == "Breakup Lot")
            limits << value;
    EXPECT_EQ(limits, (QStringList{"50", "10"})) << "the sandbox's group symbol";
}

// Signing the session's own account out of the saved accounts switches to the next one: the
// ending account's stream steps run before the next account's session starts, so the account
// the window switched to keeps its account stream (on its own token) and its market watch rows.
// Round after round, each switch awaited to its end (the account-switched steps).
TEST_F(DesktopSessionTest, ASwitchOfAccountLeavesTheNextAccountItsStreamAndItsMarketWatch) {
    ServiceRegistry& sl = engine.registry();
    std::shared_ptr<SessionHub> hub = sl.get<SessionHub>();
    QObject switchWatch;
    int switches = 0;
    hub->onAccountSwitched(&switchWatch, [counter = &switches] { return countAccountSwitch(counter); });
    std::shared_ptr<DatabaseHelper> database = sl.get<DatabaseHelper>();
    std::shared_ptr<SessionValueStore> values = sl.get<SessionValueStore>();
    ASSERT_TRUE(signIn("client"));
    const auto rowIdOf = [&](const QString& userName) {
        const auto rows = runTask(database->getAllUsers());
        for (const QVariantMap& row : rows->value())
            if (row.value("userName").toString() == userName)
                return row.value("id").toString();
        return QString();
    };
    const auto streamOnSessionToken = [&] {
        std::shared_ptr<OrdersStreamService> stream = sl.get<OrdersStreamService>();
        const QString bearer = QStringLiteral("Bearer ") + values->read(SessionKeys::authToken).value_or(QString());
        const QList<QWebSocket*> sockets =
            server().sockets(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
        if (!stream->isActive() || sockets.isEmpty())
            return false;
        for (QWebSocket* socket : sockets)
            if (QString::fromUtf8(socket->request().rawHeader("Authorization")) != bearer)
                return false;
        return true;
    };
    // Each session has a market watch of its own.
    const auto marketRows = [&] {
        const MarketWatchLoaded* loaded = loadedStateOf(sl.get<MarketWatchBloc>()->state());
        return loaded ? loaded->items.size() : 0;
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const char* other = round % 2 == 0 ? "master" : "admin";
        ASSERT_TRUE(signIn(other));
        // The saved account's row is written after the session shows.
        QString otherRow;
        ASSERT_TRUE(waitUntil([&] { return !(otherRow = rowIdOf(QString::fromLatin1(other).toUpper())).isEmpty(); }));
        const int before = switches;
        bloc->add(LogoutManageAccount{otherRow});
        ASSERT_TRUE(waitUntil([&] { return switches > before && !hub->signingOut(); }, 15s));
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::loggedIn; }, 5s));
        EXPECT_EQ(bloc->state().userData->userName(), "CLIENT");
        EXPECT_TRUE(waitUntil(streamOnSessionToken, 10s)) << "the client's account stream";
        EXPECT_TRUE(waitUntil([&] { return marketRows() > 0; }, 10s)) << "the client's market watch";
        settle();
        EXPECT_TRUE(streamOnSessionToken());
        EXPECT_GT(marketRows(), 0);
    }
}

// The main window's start as the entry point runs it, with its database and credential store
// held until the sign-in page is on the screen.
class HeldStorageStartTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        auto path = std::make_shared<HivePath>(dir.path());
        storage.secureStorage = secure;
        storage.hiveStorage = [path, secure = secure] { return std::make_shared<HiveStorage>(path, secure); };
        storage.database = [path, secure = secure](bool memoryOnly) {
            return std::make_shared<DatabaseHelper>(path, secure, memoryOnly);
        };
        storage.deferDatabase = true;
        storage.deferCredentials = true;
        auto environment = std::make_shared<ApiEnvironmentState>();
        environment->setEnvFile(EnvFile::parse(programEnvText()));
        engine.registry().registerInstance<ApiEnvironmentState>(environment);
    }

    void TearDown() override {
        if (engine.registry().isRegistered<RequestLayer>())
            test::finishRequestsInFlight(engine.registry().get<RequestLayer>()->network());
        delete root;
        SandboxFixture::TearDown();
    }

    // The stores as the start leaves them, then the window's session on the sign-in page.
    void start() {
        ASSERT_TRUE(runTask(initializeStorage(engine, storage, true)));
        ASSERT_TRUE(runTask(InjectionContainer::init(engine, &window)));
        root = mountWindowSession(engine, window);
        bloc = sessionHolderOf(*root);
        ASSERT_NE(bloc, nullptr);
    }

    QTemporaryDir dir;
    std::shared_ptr<CountingSecureStorage> secure = std::make_shared<CountingSecureStorage>();
    StorageStartup storage;
    Engine engine;
    QWidget window;
    RootView* root = nullptr;
    AuthBloc* bloc = nullptr;
};

// The sign-in page is up, and takes typing, before the database opens or the credential store
// is asked anything; when they answer, the launch's clearing ends (the last run's tokens gone
// from the credential store, the session holder signed out) and what was typed stays.
TEST_F(HeldStorageStartTest, TheSignInPageComesFirstAndKeepsWhatWasTypedWhenTheStoresAnswer) {
    ASSERT_TRUE(runTask(
        secure->write(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token"), QStringLiteral("last run"))));
    secure->calls = 0;
    start();
    QLineEdit* user = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (user = window.findChild<QLineEdit*>(QStringLiteral("username_input"))); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    auto database = engine.registry().get<DatabaseHelper>();
    EXPECT_TRUE(database->isOpeningHeld());
    EXPECT_FALSE(database->isOpen());
    EXPECT_EQ(secure->calls, 0);
    EXPECT_NE(bloc->state().status, AuthStatus::unauthenticated) << "the launch's clearing waits for the database";

    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("DEMO1"));
    const QString typed = user->text();
    ASSERT_FALSE(typed.isEmpty());

    runTask(readHeldCredentials(engine, storage));
    runTask(openHeldDatabase(engine, storage));
    EXPECT_TRUE(waitUntil([&] { return bloc->state().status == AuthStatus::unauthenticated; }, 10s));
    EXPECT_TRUE(database->isOpen());
    EXPECT_GT(secure->calls, 0);
    EXPECT_FALSE(secure->entries().contains(QStringLiteral("brakenvale_app_storage/brakenvale_auth_token")));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("username_input")), user) << "the same page";
    EXPECT_EQ(user->text(), typed);
}

// ---- session scope ----------------------------------------------------------------------------

// A settlement run left open by one user is not the next user's: the tracker is the session's,
// so the next session (after a sign-out, and after a switch of environment) starts with none.
TEST_F(DesktopSessionTest, TheSettlementRunOfOneSessionIsNotResumedForTheNext) {
    ServiceRegistry& sl = engine.registry();
    ASSERT_TRUE(signIn("superadmin"));
    sl.get<SettlementRunTracker>()->record(SettlementRunTracker::Run{.runId = 41, .settlementPeriodId = 7});
    ASSERT_TRUE(sl.get<SettlementRunTracker>()->lastRun().has_value());
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn("admin"));
    EXPECT_FALSE(sl.get<SettlementRunTracker>()->lastRun().has_value()) << "the first user's run";

    sl.get<SettlementRunTracker>()->record(SettlementRunTracker::Run{.runId = 42, .settlementPeriodId = 7});
    ASSERT_TRUE(signOut());
    std::shared_ptr<ApiEnvironmentState> environment = sl.get<ApiEnvironmentState>();
    std::weak_ptr<SettlementRunTracker> signedOut = sl.get<SettlementRunTracker>();
    signedOut.lock()->record(SettlementRunTracker::Run{.runId = 43, .settlementPeriodId = 8});
    const ApiEnvironment before = environment->current();
    environment->setCurrent(before == ApiEnvironment::prod ? ApiEnvironment::uat : ApiEnvironment::prod);
    EXPECT_TRUE(waitUntil([&] { return signedOut.expired(); })) << "what was built against the previous server goes";
    environment->setCurrent(before);
    ASSERT_TRUE(signIn("superadmin"));
    EXPECT_FALSE(sl.get<SettlementRunTracker>()->lastRun().has_value());
    ASSERT_TRUE(signOut());
    // Once the session's calls are back.
    waitUntil([&] { return sl.liveSessionObjects() == 0; });
    EXPECT_EQ(sl.liveSessionObjectNames().join(", ").toStdString(), "") << "nothing of a session after its sign-out";
}

// Every feature module, walked: as one user its pages start their reads and the sandbox answers
// late; the session ends as a sign-out ends it (the pages step, the session caches, the scope)
// and the next user's session opens the same pages. Round after round, with the delays varied:
// the next user's pages send every read of their own on their own token (none joins a read of
// the previous user in flight), no reply of the previous user shows, and once its replies are
// back nothing of the previous session is alive.
class SessionScopeWalkTest : public DesktopSessionTest, public ::testing::WithParamInterface<int> {
protected:
    // Ten rounds cover every share of late replies (the clock moves 0 to 9 ticks before the
    // end); a long run asks for more (BV_SESSION_WALK_ROUNDS=200).
    static constexpr std::chrono::seconds kAnswerLimit{60};

    static int rounds() {
        bool ok = false;
        const int asked = qEnvironmentVariableIntValue("BV_SESSION_WALK_ROUNDS", &ok);
        return ok && asked > 0 ? asked : 10;
    }

    // The module's own routes, from a module made for the walk only.
    QStringList moduleRoutes(int index) {
        const ModuleMount mount{
            .engine = engine,
            .services = engine.registry(),
            .root = root,
            .navigator = navigator,
            .openPages = pages,
            .session = *engine.registry().get<SessionHub>(),
            .connectivity = nullptr,
        };
        std::unique_ptr<FeatureModule> module = featureModules().at(index)(mount);
        PageRegistry own;
        module->registerPages(own);
        QStringList routes = own.routeNames();
        routes.removeAll(QStringLiteral("/"));
        routes.removeAll(QStringLiteral("/chart-window"));
        return routes;
    }

    QString bearerOf(const char* user) {
        return QStringLiteral("Bearer ") +
               sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(QString::fromLatin1(user)));
    }

    // The reads the sandbox has received since `from`, by path, of one token.
    QSet<QString> readsSince(qsizetype from, const QString& bearer) {
        QSet<QString> paths;
        const QList<sandbox::SandboxRequest>& all = server().captured();
        for (qsizetype i = from; i < all.size(); ++i)
            if (all.at(i).method == u"GET" && all.at(i).header(QStringLiteral("authorization")) == bearer)
                paths.insert(all.at(i).path);
        return paths;
    }

    // How many reads of one token, not the window's, the sandbox has received since `from`.
    int readCountSince(qsizetype from, const QString& bearer, const std::function<bool(const QString&)>& skip) {
        int count = 0;
        const QList<sandbox::SandboxRequest>& all = server().captured();
        for (qsizetype i = from; i < all.size(); ++i)
            if (all.at(i).method == u"GET" && all.at(i).header(QStringLiteral("authorization")) == bearer &&
                !skip(all.at(i).path))
                ++count;
        return count;
    }

    // Ends the session as the sign-out does once its pages are closed: the session caches'
    // steps, then the scope.
    void endSession(const std::function<void()>& beforeNext) {
        std::shared_ptr<SessionHub> hub = engine.registry().get<SessionHub>();
        const std::optional<SignedInSession> session = hub->current();
        hub->publish(std::nullopt);
        runTask(hub->runSigningOut(SignOutStep::notices, SignOutStep::streams));
        navigator->pushNamedAndRemoveAll(QStringLiteral("/"));
        settle();
        runTask(hub->runSigningOut(kFirstSessionCache));
        engine.registry().endSessionScope();
        beforeNext();
        hub->publish(session);
    }

    void openAll(const QStringList& routes) {
        for (const QString& route : routes) {
            navigator->pushNamed(route);
            QCoreApplication::processEvents();
        }
        settle();
    }
};

TEST_P(SessionScopeWalkTest, NothingOfOneSessionReachesTheNext) {
    const QStringList routes = moduleRoutes(GetParam());
    ASSERT_TRUE(signIn("superadmin"));
    ServiceRegistry& sl = engine.registry();
    std::shared_ptr<SessionValueStore> values = sl.get<SessionValueStore>();
    const QString tokens[2] = {bearerOf("superadmin"), bearerOf("admin")};
    const auto useToken = [&](const QString& bearer) {
        runTask(values->write({{QString(SessionKeys::authToken), bearer.mid(7)}}));
    };
    // Every reply has landed, and what the ended sessions held while theirs were out is gone.
    QNetworkAccessManager& network = sl.get<RequestLayer>()->network();
    // What the signed-in window reads of itself (the market watch, its watchlists, the rail) is
    // not a module's read, nor the walk's to wait for.
    auto windowReads = std::make_shared<QSet<QString>>();
    const auto isWindowRead = [windowReads](const QString& path) {
        return windowReads->contains(path) || path.startsWith(QLatin1String("/api/v1/users/me/watchlists"));
    };
    const auto allAnswered = [&] {
        QCoreApplication::processEvents();
        for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>())
            if (!reply->isFinished() && !isWindowRead(reply->url().path()))
                return false;
        return sl.heldEndedScopes() == 0;
    };
    // The late replies come on the test's clock: moved on while waiting for the rest. (The bound
    // is wide: a read of the window's own that timed out on a busy machine holds its session
    // until its retry is back.)
    const auto answerAll = [&] {
        return waitUntil(
            [&] {
                server().advanceReplyClock(100);
                return allAnswered();
            },
            kAnswerLimit);
    };
    const auto outstanding = [&] {
        QStringList open;
        for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>())
            if (!reply->isFinished() && !isWindowRead(reply->url().path()))
                open << reply->url().path();
        return QStringLiteral("replies out: %1; ended scopes held: %2; held by the sandbox: %3; last: %4")
            .arg(open.join(", "))
            .arg(sl.heldEndedScopes())
            .arg(server().heldReplies())
            .arg(server().captured().isEmpty() ? QString() : server().captured().last().path)
            .toStdString();
    };
    waitUntil(allAnswered, 3s);
    settle();
    for (const sandbox::SandboxRequest& request : server().captured())
        windowReads->insert(request.path);
    // The late replies wait on the test's clock for as long as the walk runs.
    server().setManualReplyClock(true);
    const std::shared_ptr<void> backOnTime(nullptr, [this](void*) {
        server().setReplyDelay({});
        server().setManualReplyClock(false);
    });
    {
        SCOPED_TRACE(routes.join(", ").toStdString());
        const int roundCount = rounds();
        for (int round = 0; round < roundCount && !routes.isEmpty(); ++round) {
            SCOPED_TRACE(round);
            // The late answers: a few ticks, different for every round and read; the session
            // ends after a different share of them has landed in every round.
            // (The window's own reads, the market watch's, answer at once.)
            server().setReplyDelay([spread = round, isWindowRead](const sandbox::SandboxRequest& request) mutable {
                return isWindowRead(request.path) ? 0 : 1 + (spread++ * 7) % 9;
            });
            const QString& first = tokens[round % 2];
            const QString& next = tokens[(round + 1) % 2];
            useToken(first);
            const qsizetype firstFrom = server().captured().size();
            openAll(routes);
            server().advanceReplyClock(round % 10);
            settle();
            const QSet<QString> firstReads = readsSince(firstFrom, first);
            qsizetype nextFrom = 0;
            int outAtEnd = 0;
            endSession([&] {
                // The previous session's calls still out (some not yet at the sandbox: the
                // client sends a few at a time) are the only ones that may come on its token.
                for (const QNetworkReply* reply : network.findChildren<QNetworkReply*>())
                    if (!reply->isFinished() && reply->request().rawHeader("Authorization") == first.toUtf8())
                        ++outAtEnd;
                useToken(next);
                nextFrom = server().captured().size();
            });
            openAll(routes);
            // The next session's pages read what the previous one's did (one read after
            // another where a page chains them), each of its own.
            QSet<QString> missing;
            const auto nextReadAll = [&] {
                missing = firstReads - readsSince(nextFrom, next);
                missing.removeIf([&](const QString& path) { return isWindowRead(path); });
                return missing.isEmpty();
            };
            ASSERT_TRUE(waitUntil(
                [&] {
                    server().advanceReplyClock(100);
                    return allAnswered() && nextReadAll();
                },
                kAnswerLimit))
                << outstanding();
            settle();
            ASSERT_TRUE(missing.isEmpty()) << "reads the next session did not send of its own: "
                                           << QStringList(missing.begin(), missing.end()).join(", ").toStdString();
            ASSERT_LE(readCountSince(nextFrom, first, isWindowRead), outAtEnd)
                << "a read on the previous token begun after its session ended";
            // The closed pages go (their deletion waits for the event loop they were closed in),
            // and the ended scope lets go of its objects from the event loop once its last call
            // is back and its callers have resumed: a look or two of the loop, not a wait.
            waitUntil(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return sl.endedSessionObjectNames().isEmpty();
                },
                std::chrono::seconds(2));
            ASSERT_EQ(sl.endedSessionObjectNames().join(", ").toStdString(), "") << "left of the previous session";
            for (ModernToastCard* toast : window.findChildren<ModernToastCard*>())
                ASSERT_FALSE(QString(toast->options().title + toast->options().message).contains("cancelled"))
                    << "a dropped reply of the previous session shown";
            endSession([] {});
            server().setReplyDelay({});
            ASSERT_TRUE(answerAll()) << outstanding();
        }
    }
    EXPECT_EQ(sl.scopeViolations().join("; ").toStdString(), "") << "an application service holding a session one";
    useToken(tokens[0]);
    ASSERT_TRUE(signOut());
    waitUntil([&] { return sl.liveSessionObjects() == 0; }, std::chrono::seconds(30));
    EXPECT_EQ(sl.liveSessionObjectNames().join(", ").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryFeatureModule, SessionScopeWalkTest, ::testing::Range(0, int(featureModules().size())));

} // namespace
} // namespace brakenvale::test
